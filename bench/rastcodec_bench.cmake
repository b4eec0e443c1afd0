# Raster codec throughput beside zlib (compress2 level 1, uncompress) on the
# same data.
find_package(ZLIB REQUIRED)
mfd_bench(rastcodec_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/rastcodec_bench.cc
          ${CMAKE_SOURCE_DIR}/printdata/rastcodec/tests/codec_test_support.cc
  LIBS rastcodec ZLIB::ZLIB)
