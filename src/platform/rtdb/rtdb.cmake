# tavu_rtdb: the realtime-database client (mirror, pending writes, events,
# transactions, offline cache) over HTTP + event streams or over the tree
# engine linked in. Included from src/platform/CMakeLists.txt.
find_package(SQLiteCpp REQUIRED)
add_library(tavu_rtdb STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Config.cpp ${CMAKE_CURRENT_LIST_DIR}/Config.h
  ${CMAKE_CURRENT_LIST_DIR}/Connection.cpp ${CMAKE_CURRENT_LIST_DIR}/Connection.h
  ${CMAKE_CURRENT_LIST_DIR}/Database.cpp ${CMAKE_CURRENT_LIST_DIR}/Database.h
  ${CMAKE_CURRENT_LIST_DIR}/HttpTransport.cpp ${CMAKE_CURRENT_LIST_DIR}/HttpTransport.h
  ${CMAKE_CURRENT_LIST_DIR}/InProcessTransport.cpp ${CMAKE_CURRENT_LIST_DIR}/InProcessTransport.h
  ${CMAKE_CURRENT_LIST_DIR}/PersistentCache.cpp ${CMAKE_CURRENT_LIST_DIR}/PersistentCache.h
  ${CMAKE_CURRENT_LIST_DIR}/Repository.cpp ${CMAKE_CURRENT_LIST_DIR}/Repository.h
  ${CMAKE_CURRENT_LIST_DIR}/Snapshot.cpp ${CMAKE_CURRENT_LIST_DIR}/Snapshot.h
  ${CMAKE_CURRENT_LIST_DIR}/SyncTree.cpp ${CMAKE_CURRENT_LIST_DIR}/SyncTree.h
  ${CMAKE_CURRENT_LIST_DIR}/Transport.h
  ${CMAKE_CURRENT_LIST_DIR}/WriteTree.cpp ${CMAKE_CURRENT_LIST_DIR}/WriteTree.h
)
target_include_directories(tavu_rtdb PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(tavu_rtdb PUBLIC Qt6::Core Qt6::Network nlohmann_json::nlohmann_json tavudb_tree PRIVATE SQLiteCpp)
