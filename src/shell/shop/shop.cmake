# The store tab: the player's catalogues of boards and beads, their pages
# and tabs; part of tavu_shell (the dashboard shows it).
# Included from src/shell/CMakeLists.txt; paths are relative to this file.
target_sources(tavu_shell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/EquipmentsScript.cpp ${CMAKE_CURRENT_LIST_DIR}/EquipmentsScript.h
  ${CMAKE_CURRENT_LIST_DIR}/StoreCatalogue.cpp ${CMAKE_CURRENT_LIST_DIR}/StoreCatalogue.h
  ${CMAKE_CURRENT_LIST_DIR}/StorePanelScript.cpp ${CMAKE_CURRENT_LIST_DIR}/StorePanelScript.h
)
