# tavu_notifications: the game's notices on the desktop (NotificationManagerUtil).
# Included from src/services/CMakeLists.txt; paths are relative to this file.
add_library(tavu_notifications STATIC
  ${CMAKE_CURRENT_LIST_DIR}/NotificationManagerUtil.h
  ${CMAKE_CURRENT_LIST_DIR}/NotificationManagerUtil.cpp
)
target_include_directories(tavu_notifications PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(tavu_notifications PUBLIC tavu_notify tavu_engine tavu_store Qt6::Core)
set_target_properties(tavu_notifications PROPERTIES AUTOMOC ON)
