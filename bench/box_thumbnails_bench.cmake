# The box browser's thumbnail loader: a box's top level of 400 documents
# with 200 dpi pages, from the selection to the loader's end message.
mfd_bench(box_thumbnails_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/box_thumbnails_bench.cc
  LIBS boxlib_browser)
if(TARGET box_thumbnails_bench)
  target_compile_definitions(box_thumbnails_bench PRIVATE
    BOXDEVICE_DIR="${CMAKE_SOURCE_DIR}/tests/peers/boxdevice")
  add_dependencies(box_thumbnails_bench QXLang)
endif()
