# The arm64 cross build as one test (cmake -P): configures, builds and runs it.
#   cmake -DSOURCE_DIR=<source> -DBUILD_DIR=<folder> -DHOST_TOOLS=<native tools folder> -P ...
# The GTK-free libraries are compiled, so code that does not port fails here; the engine's tests
# run under qemu-user, the engine's on its one-cell-at-a-time row loops (no SSE2 off x86-64).
# Needs the packages vexa.sh lists for it.
set(libraries vexa_unicode vexa_base vexa_ssh_client vexa_transport vexa_desktop vexa_host_shells
              vexa_render vexa_render_software vexa_vt vexa_terminal vexa_app)
set(engine_tests base_test base_wipe_test unicode_test vt_test vt_input_test terminal_test
                 terminal_input_test vt_fuzz_replay)
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)

execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -G Ninja
          -DCMAKE_TOOLCHAIN_FILE=${SOURCE_DIR}/cmake/aarch64-linux-gnu.cmake
          -DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG"
          "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DVEXA_HOST=OFF -DVEXA_BENCH=OFF
          -DVEXA_HOST_TOOLS=${HOST_TOOLS} "-DVEXA_TEST_ONLY=${engine_tests}"
  COMMAND_ERROR_IS_FATAL ANY)
# -l: the load limit keeps a shared machine usable.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${libraries} ${engine_tests}
                        -- -l ${cores}
                COMMAND_ERROR_IS_FATAL ANY)
# Not the death tests: qemu-user adds its own line to the standard error of a program that dies
# of a signal, so their expected messages cannot match. Nor the tests of memory given back to
# the system: the resident size qemu-user reports is its own, not the emulated program's.
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${BUILD_DIR} --output-on-failure
                        -j ${cores} -E "DeathTest|GoesBackToTheSystem"
                COMMAND_ERROR_IS_FATAL ANY)
