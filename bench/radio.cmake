# Frame building and frame reading over a 64 KiB text.
add_executable(radio_bench ${CMAKE_CURRENT_LIST_DIR}/radio_bench.cpp)
target_link_libraries(radio_bench PRIVATE radio benchmark::benchmark benchmark::benchmark_main)
