add_executable(symbols_bench ${CMAKE_CURRENT_LIST_DIR}/symbols_bench.cpp)
target_link_libraries(symbols_bench PRIVATE qlk_engine)
