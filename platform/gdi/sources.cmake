# Drawing: device contexts, bitmaps, text (FreeType with the DejaVu fonts),
# icons, image lists and PNG pictures of windows (libpng).
find_package(Freetype REQUIRED)
find_package(PNG REQUIRED)
list(APPEND HB_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/surface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/region.cpp
  ${CMAKE_CURRENT_LIST_DIR}/objects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/raster.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shapes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bitmaps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/blit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fonts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/advance_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drawtext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/syscolors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/edges.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drawstate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/icons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/imagelist.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_services.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_dc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/caption_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/surface_memory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nonclient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_bar_hook.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/compose.cpp
)
list(APPEND HB_PLATFORM_LIBS Freetype::Freetype PNG::PNG)
