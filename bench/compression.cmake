# SPDX-License-Identifier: GPL-3.0-or-later
# Compressed replies against plain ones on documentation pages; Zstandard beside ours when present.
add_executable(compression_bench ${CMAKE_CURRENT_LIST_DIR}/compression_bench.cpp)
find_package(ZLIB REQUIRED)
target_link_libraries(compression_bench PRIVATE gateway_service corvina_testing ZLIB::ZLIB)
target_compile_definitions(compression_bench PRIVATE CORVINA_BENCH_PAGE_LIST="${CMAKE_CURRENT_LIST_DIR}/doc_pages.txt")
find_package(PkgConfig)
if(PkgConfig_FOUND)
  pkg_check_modules(ZSTD IMPORTED_TARGET libzstd)
  if(ZSTD_FOUND)
    target_compile_definitions(compression_bench PRIVATE CORVINA_BENCH_ZSTD)
    target_link_libraries(compression_bench PRIVATE PkgConfig::ZSTD)
  endif()
endif()

# The same pages plain and compressed, both repaired, over a simulated air that loses frames.
add_executable(compressed_lossy_bench ${CMAKE_CURRENT_LIST_DIR}/compressed_lossy_bench.cpp)
target_link_libraries(compressed_lossy_bench PRIVATE gateway_service terminal_repair terminal_line corvina_testing
                      Threads::Threads)
target_compile_definitions(compressed_lossy_bench PRIVATE CORVINA_BENCH_PAGE_LIST="${CMAKE_CURRENT_LIST_DIR}/doc_pages.txt")
