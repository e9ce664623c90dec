# SPDX-License-Identifier: GPL-3.0-or-later
# The gateway's request service: page text extraction and the CPU time spent per request.
add_executable(gateway_bench ${CMAKE_CURRENT_LIST_DIR}/gateway_bench.cpp)
target_link_libraries(gateway_bench PRIVATE gateway_service corvina_testing Threads::Threads benchmark::benchmark_main)

# Readable text against the 1.0 extraction and w3m on real pages (w3m is needed only here).
find_package(LibXml2 REQUIRED)
add_executable(readable_bench ${CMAKE_CURRENT_LIST_DIR}/readable_bench.cpp)
target_link_libraries(readable_bench PRIVATE gateway_service corvina_testing LibXml2::LibXml2 Threads::Threads)
