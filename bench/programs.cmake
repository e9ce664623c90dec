# SPDX-License-Identifier: GPL-3.0-or-later
# The two programs as processes: idle CPU with and without a port, resident memory idle and relaying.
add_executable(programs_bench ${CMAKE_CURRENT_LIST_DIR}/programs_bench.cpp)
target_link_libraries(programs_bench PRIVATE radio corvina_testing Threads::Threads)
target_compile_definitions(programs_bench PRIVATE CORVGATE_PATH="$<TARGET_FILE:corvgate>"
                           CORVTERM_PATH="$<TARGET_FILE:corvterm>" KISSLINK_PATH="$<TARGET_FILE:kisslink>")
add_dependencies(programs_bench corvgate corvterm kisslink)
