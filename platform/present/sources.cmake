# Presenting: the loading of the presenter, which is a library apart
# (x11/), and the layer's services handed to it.
list(APPEND HB_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/present_loader.cpp
)
