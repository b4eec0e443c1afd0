# Code-page decoders and encoders against glibc iconv on the same text.
mfd_bench(codepage_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/codepage_bench.cc LIBS common_codepage)
