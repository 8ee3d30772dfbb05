# tavu_connectivity: the connectivity checks, the update check and the alert
# templates (no connection, not enough coins, update) that screens show.
# Included from src/services/CMakeLists.txt; paths are relative to this file.
add_library(tavu_connectivity STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Alerts.h
  ${CMAKE_CURRENT_LIST_DIR}/Alerts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NetworkConnection.h
  ${CMAKE_CURRENT_LIST_DIR}/NetworkConnection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UI_UpdateController.h
  ${CMAKE_CURRENT_LIST_DIR}/UI_UpdateController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UpdateManager.h
  ${CMAKE_CURRENT_LIST_DIR}/UpdateManager.cpp
)
target_include_directories(tavu_connectivity PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(tavu_connectivity PUBLIC tavu_engine tavu_net tavu_settings tavu_store tavu_shell_core Qt6::Core Qt6::Gui Qt6::Network)
set_target_properties(tavu_connectivity PROPERTIES AUTOMOC ON)
