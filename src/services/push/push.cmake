# tavu_push: push messages and the device's push token through tavu-db.
# Included from src/services/CMakeLists.txt; paths are relative to this file.
add_library(tavu_push STATIC
  ${CMAKE_CURRENT_LIST_DIR}/PushMessaging.h
  ${CMAKE_CURRENT_LIST_DIR}/PushMessaging.cpp
)
target_include_directories(tavu_push PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(tavu_push PUBLIC tavu_engine tavu_rtdb tavu_store Qt6::Core)
set_target_properties(tavu_push PROPERTIES AUTOMOC ON)
