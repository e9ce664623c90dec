# SPDX-License-Identifier: GPL-3.0-or-later
# A 64 KiB page at 1200 bit/s, whole and in parts, with a second station asking meanwhile.
add_executable(page_parts_bench ${CMAKE_CURRENT_LIST_DIR}/page_parts_bench.cpp)
target_link_libraries(page_parts_bench PRIVATE gateway_service terminal_repair terminal_line corvina_testing
  Threads::Threads)
