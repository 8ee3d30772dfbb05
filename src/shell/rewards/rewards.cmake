# The free-spin wheel, the daily reward and their timing rules, and the
# rewarded ads they use; part of tavu_shell (the dashboard shows them).
# Included from src/shell/CMakeLists.txt; paths are relative to this file.
target_sources(tavu_shell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DailyReward.cpp ${CMAKE_CURRENT_LIST_DIR}/DailyReward.h
  ${CMAKE_CURRENT_LIST_DIR}/RewardClock.cpp ${CMAKE_CURRENT_LIST_DIR}/RewardClock.h
  ${CMAKE_CURRENT_LIST_DIR}/RewardedAds.cpp ${CMAKE_CURRENT_LIST_DIR}/RewardedAds.h
  ${CMAKE_CURRENT_LIST_DIR}/SpiningManager.cpp ${CMAKE_CURRENT_LIST_DIR}/SpiningManager.h
)
