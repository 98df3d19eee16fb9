# Builds the Windows program in two fresh folders of different names and requires the same bytes
# from both. Run with -DSOURCE=<source folder> -DSCRATCH=<scratch folder>.
set(folders ${SCRATCH}/first ${SCRATCH}/second-folder-with-a-longer-name)
file(REMOVE_RECURSE ${SCRATCH})
foreach(folder IN LISTS folders)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${folder} -G Ninja -DCMAKE_BUILD_TYPE=Release
                -DCMAKE_TOOLCHAIN_FILE=${SOURCE}/scripts/toolchain-i686-w64-mingw32.cmake
                -DBUILD_TESTING=OFF
        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${folder} --target Project1 -j2
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endforeach()
list(TRANSFORM folders APPEND /bin/Project1.exe OUTPUT_VARIABLE programs)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${programs} RESULT_VARIABLE differ)
if(differ)
    message(FATAL_ERROR "the two builds differ: ${programs}")
endif()
file(SIZE ${SCRATCH}/first/bin/Project1.exe size)
message(STATUS "the same ${size} bytes from both folders")
file(REMOVE_RECURSE ${SCRATCH})
