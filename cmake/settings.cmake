# What a build has to agree on with its host and its services. Set them with -D.

set(P2D_NOTIFICATION_TYPE "com.velor.notification.p2d"
  CACHE STRING "The type of push-to-desktop notifications")
set(P2D_PREFERENCE_DOMAIN "com.velor.notificationmanager"
  CACHE STRING "The application id in requests for preferences")
set(P2D_ASSET_SERVER_FEATURE_KEY "com.velor.p2d.assetserver"
  CACHE STRING "The id of the feature entry that names the asset server")
# It receives the user's access token, so the default is a name that never resolves.
set(P2D_ASSET_SERVER_URL "https://assets.velor.invalid"
  CACHE STRING "The asset server when nobody names another: scheme and host only")

configure_file(src/push_to_desktop/build_settings.h.in generated/push_to_desktop/build_settings.h @ONLY)
add_library(build_settings INTERFACE)
target_include_directories(build_settings INTERFACE ${PROJECT_BINARY_DIR}/generated)
