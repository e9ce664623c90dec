# SPDX-License-Identifier: GPL-3.0-or-later
# Frame building and frame reading over a 64 KiB text, in memory and through a pty.
add_executable(radio_bench ${CMAKE_CURRENT_LIST_DIR}/radio_bench.cpp)
target_link_libraries(radio_bench PRIVATE radio gateway_service corvina_testing benchmark::benchmark benchmark::benchmark_main)
# System calls and CPU per frame read and written through the TNC port, on a pty and over TCP.
add_executable(frame_cost_bench ${CMAKE_CURRENT_LIST_DIR}/frame_cost_bench.cpp)
target_link_libraries(frame_cost_bench PRIVATE radio gateway_service corvina_testing ${CMAKE_DL_LIBS})
