# Cost of the updater's checks: verifying a program's signature and
# installing an archive of many files, the memory of a huge download
# (bench/updater_bench).
add_executable(updater_bench ${CMAKE_CURRENT_LIST_DIR}/updater_bench.cpp)
target_link_libraries(updater_bench PRIVATE qlk_updater benchmark::benchmark PkgConfig::LIBZIP
                                            PkgConfig::HTTPLIB OpenSSL::Crypto)
