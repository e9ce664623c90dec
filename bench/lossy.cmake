# SPDX-License-Identifier: GPL-3.0-or-later
# Whole pages over a lossy channel: 20 requests with and without repair, the air time each costs.
add_executable(lossy_bench ${CMAKE_CURRENT_LIST_DIR}/lossy_bench.cpp)
target_link_libraries(lossy_bench PRIVATE gateway_service terminal_repair terminal_line corvina_testing Threads::Threads)
