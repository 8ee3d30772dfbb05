# tavu_ads: the ad service (AdManager) over the ad network of platform/ads,
# and the QML module Tavu.Ads that the ad views bind to. The network key and
# the ad units are set when the game is configured (and per profile, ads.ini).
# Included from src/services/CMakeLists.txt; paths are relative to this file.
set(TAVU_AD_SDK_KEY "FG1yqj6dZo3sIQFn1xFF7xiCSoRYDweqP1NFt8sZlQS2Y1vWfoDcQrNb0_aI2XXSfAXI2hcz7-U8kiwaJFHtM6"
  CACHE STRING "The ad network key (86 letters, digits, - or _)")
set(TAVU_AD_BANNER_UNIT "6a561eaf3f8bd0da" CACHE STRING "The banner ad unit (16 hex digits)")
set(TAVU_AD_MREC_UNIT "cdd914a0fe23869e" CACHE STRING "The medium-rectangle ad unit (16 hex digits)")
set(TAVU_AD_INTERSTITIAL_UNIT "6f6ecca69b070b7e" CACHE STRING "The interstitial ad unit (16 hex digits)")
set(TAVU_AD_REWARDED_UNIT "120dae96e7534215" CACHE STRING "The rewarded ad unit (16 hex digits)")

qt_add_library(tavu_ads STATIC
  ${CMAKE_CURRENT_LIST_DIR}/AdsLog.h
  ${CMAKE_CURRENT_LIST_DIR}/AdManager.h
  ${CMAKE_CURRENT_LIST_DIR}/AdManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AdUnitSettings.h
  ${CMAKE_CURRENT_LIST_DIR}/AdUnitSettings.cpp
)
qt_add_qml_module(tavu_ads
  URI Tavu.Ads
  VERSION 1.0
  OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/Tavu/Ads
  RESOURCE_PREFIX /qt-project.org/imports
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AdViews.h
    ${CMAKE_CURRENT_LIST_DIR}/AdViews.cpp
)
target_include_directories(tavu_ads PUBLIC ${PROJECT_SOURCE_DIR}/src PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(tavu_ads PRIVATE
  TAVU_AD_SDK_KEY="${TAVU_AD_SDK_KEY}"
  TAVU_AD_BANNER_UNIT="${TAVU_AD_BANNER_UNIT}"
  TAVU_AD_MREC_UNIT="${TAVU_AD_MREC_UNIT}"
  TAVU_AD_INTERSTITIAL_UNIT="${TAVU_AD_INTERSTITIAL_UNIT}"
  TAVU_AD_REWARDED_UNIT="${TAVU_AD_REWARDED_UNIT}")
target_link_libraries(tavu_ads PUBLIC tavu_ad_network tavu_engine tavu_settings tavu_store Qt6::Core Qt6::Qml)
