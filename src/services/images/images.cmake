# tavu_images: the picture cache (ImageManager) and the QML image loader
# serving it ("image://tavucache/...").
# Included from src/services/CMakeLists.txt; paths are relative to this file.
add_library(tavu_images STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ImageManager.h
  ${CMAKE_CURRENT_LIST_DIR}/ImageManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TavuImageProvider.h
  ${CMAKE_CURRENT_LIST_DIR}/TavuImageProvider.cpp
)
target_include_directories(tavu_images PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(tavu_images PUBLIC tavu_engine tavu_net Qt6::Core Qt6::Gui Qt6::Quick)
set_target_properties(tavu_images PROPERTIES AUTOMOC ON)
