# Installs the build in BUILD_DIR into a new prefix, builds the README's example in EXAMPLE_DIR
# against it in one WAY (FindPackage or PkgConfig), runs it, and fails unless its output matches
# SIGNS_IN. It leaves nothing behind.
# usage: cmake -D WAY=... -D BUILD_DIR=... -D EXAMPLE_DIR=... -D C_COMPILER=... -D SIGNS_IN=...
#              -P installed_example.cmake

execute_process(COMMAND mktemp -d OUTPUT_VARIABLE scratch OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)
set(prefix ${scratch}/prefix)
set(ENV{HOME} ${scratch}/home)
file(MAKE_DIRECTORY $ENV{HOME})
file(COPY ${EXAMPLE_DIR}/host.c DESTINATION ${scratch}/host)

# step(<what> <command>...): runs the command in the example's folder, ending it after 120 s; on
# failure, removes the scratch folder and fails with what the command said.
function(step what)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${scratch}/host TIMEOUT 120
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    file(REMOVE_RECURSE ${scratch})
    message(FATAL_ERROR "${what} failed (${result}):\n${output}")
  endif()
  set(output ${output} PARENT_SCOPE)
endfunction()

step("Installing" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
if(WAY STREQUAL FindPackage)
  file(COPY ${EXAMPLE_DIR}/CMakeLists.txt DESTINATION ${scratch}/host)
  step("Configuring" ${CMAKE_COMMAND} -S . -B build -G Ninja -D CMAKE_C_COMPILER=${C_COMPILER}
                     -D CMAKE_PREFIX_PATH=${prefix})
  step("Building" ${CMAKE_COMMAND} --build build)
  step("Running" build/host)
else()
  # The README's commands, with the new prefix for its own.
  file(READ ${EXAMPLE_DIR}/build_with_pkg_config.sh commands)
  string(REPLACE /opt/host ${prefix} commands "${commands}")
  step("Building and running" sh -e -c "${commands}")
endif()

file(REMOVE_RECURSE ${scratch})
if(NOT output MATCHES "${SIGNS_IN}")
  message(FATAL_ERROR "The example did not sign in:\n${output}")
endif()
message("${output}")
