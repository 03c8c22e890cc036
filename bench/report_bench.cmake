# Labels per second and peak memory of preparing and exporting a 10 x 15 label
# report to PDF: bench/report_bench (runs itself once per record count).
add_executable(report_bench ${CMAKE_CURRENT_LIST_DIR}/report_bench.cpp)
target_link_libraries(report_bench PRIVATE qlk_report)
