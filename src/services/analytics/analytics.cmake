# tavu_analytics: analytics events and crash reports on tavu-db.
# Included from src/services/CMakeLists.txt; paths are relative to this file.
find_package(Boost 1.74 REQUIRED COMPONENTS stacktrace_backtrace)
add_library(tavu_analytics STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Analytics.h
  ${CMAKE_CURRENT_LIST_DIR}/Analytics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CrashReports.h
  ${CMAKE_CURRENT_LIST_DIR}/CrashReports.cpp
)
target_include_directories(tavu_analytics PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(tavu_analytics PRIVATE BOOST_STACKTRACE_USE_BACKTRACE)
target_link_libraries(tavu_analytics PUBLIC tavu_engine tavu_rtdb tavu_store tavu_online_records Qt6::Core
  PRIVATE Boost::stacktrace_backtrace ${CMAKE_DL_LIBS})
set_target_properties(tavu_analytics PROPERTIES AUTOMOC ON)
