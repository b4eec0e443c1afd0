# The stand-alone download: 100 A4 200 dpi 1-bit pages from the simulated
# device written as one multi-page TIFF and as one PDF.
mfd_bench(box_download_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/box_download_bench.cc
  LIBS boxlib_browser)
if(TARGET box_download_bench)
  target_compile_definitions(box_download_bench PRIVATE
    BOXDEVICE_DIR="${CMAKE_SOURCE_DIR}/tests/peers/boxdevice")
  add_dependencies(box_download_bench QXLang)
endif()
