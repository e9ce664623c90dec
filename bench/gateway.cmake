# The gateway's request service: page text extraction and the CPU time spent per request.
add_executable(gateway_bench ${CMAKE_CURRENT_LIST_DIR}/gateway_bench.cpp)
target_link_libraries(gateway_bench PRIVATE gateway_service corvina_testing Threads::Threads benchmark::benchmark_main)
