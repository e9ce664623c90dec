# SPDX-License-Identifier: GPL-3.0-or-later
# The terminal's share of each received frame: cutting it into lines and appending them to the list.
add_executable(terminal_bench ${CMAKE_CURRENT_LIST_DIR}/terminal_bench.cpp)
target_link_libraries(terminal_bench PRIVATE terminal_console benchmark::benchmark)
