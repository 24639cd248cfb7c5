# Read by find_package(NotificationManager). It gives the imported target
# NotificationManager::NotificationManager: the shared library, with the folder of its headers.
include(${CMAKE_CURRENT_LIST_DIR}/NotificationManagerTargets.cmake)
