# tavu_assets: the built-in pictures, sounds and fonts as Qt resources, with
# their paths, the board's point positions and the palette (assets.h). The
# pictures and sounds are made at build time by tools/assetgen, whose target
# the top-level build adds before src/.
# Included from src/platform/CMakeLists.txt; paths are relative to this file.
set(TAVU_ASSET_DIR ${CMAKE_CURRENT_BINARY_DIR}/generated)
set(TAVU_ASSET_MANIFEST ${CMAKE_CURRENT_LIST_DIR}/assets.list)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TAVU_ASSET_MANIFEST})
file(STRINGS ${TAVU_ASSET_MANIFEST} tavu_asset_names REGEX "^[^#]")

set(tavu_generated_files "")
foreach(name IN LISTS tavu_asset_names)
  list(APPEND tavu_generated_files ${TAVU_ASSET_DIR}/${name})
endforeach()

set(TAVU_FONT_DIR /usr/share/fonts/truetype/quicksand)
set(tavu_font_names Quicksand-Light.ttf Quicksand-Regular.ttf Quicksand-Medium.ttf Quicksand-Bold.ttf)
foreach(font IN LISTS tavu_font_names)
  if(NOT EXISTS ${TAVU_FONT_DIR}/${font})
    message(FATAL_ERROR "${TAVU_FONT_DIR}/${font} is missing: install fonts-quicksand (scripts/bootstrap)")
  endif()
endforeach()

# The generator's output depends only on its own code (and the font it sets
# the wordmark in), so the pictures are redrawn only when that changes.
add_custom_command(
  OUTPUT ${tavu_generated_files}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:tavu_assetgen>
          --out ${TAVU_ASSET_DIR}
          --font ${TAVU_FONT_DIR}/Quicksand-Bold.ttf
          --manifest ${TAVU_ASSET_MANIFEST}
  DEPENDS tavu_assetgen ${TAVU_ASSET_MANIFEST} ${TAVU_FONT_DIR}/Quicksand-Bold.ttf
  COMMENT "Drawing and synthesising the built-in assets"
  VERBATIM
)

set(tavu_font_files "")
foreach(font IN LISTS tavu_font_names)
  add_custom_command(
    OUTPUT ${TAVU_ASSET_DIR}/Fonts/${font}
    COMMAND ${CMAKE_COMMAND} -E copy ${TAVU_FONT_DIR}/${font} ${TAVU_ASSET_DIR}/Fonts/${font}
    DEPENDS ${TAVU_FONT_DIR}/${font}
    VERBATIM
  )
  list(APPEND tavu_font_files ${TAVU_ASSET_DIR}/Fonts/${font})
endforeach()

add_library(tavu_assets STATIC ${CMAKE_CURRENT_LIST_DIR}/assets.h)
target_include_directories(tavu_assets PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(tavu_assets PUBLIC Qt6::Core)
set_target_properties(tavu_assets PROPERTIES LINKER_LANGUAGE CXX)
qt_add_resources(tavu_assets tavu_assets_rcc
  PREFIX "/"
  BASE ${TAVU_ASSET_DIR}
  BIG_RESOURCES
  FILES ${tavu_generated_files} ${tavu_font_files}
  # Without the files' modification times, which differ in every build folder
  # and would make the resource compile again in each fresh clone.
  OPTIONS --format-version 1
)
