# Build step: the folder that the MSI and the portable ZIP both hold, as it lies in Program Files: the
# programs, the DLLs they import (found by reading their imports, so that nothing they never load comes
# along), the Qt plugins they load, qt.conf, Qt's Russian texts and the administrative template for Group
# Policy (policies\, for the administrator to copy into the central store).
#     cmake -DSTAGE=folder -DPROGRAMS=a.exe|b.exe -DQT_PLUGINS=folder -DPLUGINS=platforms/qwindows.dll|…
#           -DDLL_DIRS=…|… -DOBJDUMP=x86_64-w64-mingw32-objdump -DSTRIP=x86_64-w64-mingw32-strip
#           -DQT_CONF=qt.conf -DTRANSLATIONS=…|… -DPOLICIES=folder
#           -P Stage.cmake
# The lists are joined with "|".
cmake_minimum_required(VERSION 3.25)
foreach(list PROGRAMS PLUGINS DLL_DIRS TRANSLATIONS)
    string(REPLACE "|" ";" ${list} "${${list}}")
endforeach()
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")
file(COPY ${PROGRAMS} DESTINATION "${STAGE}")
set(modules)
foreach(plugin IN LISTS PLUGINS)
    get_filename_component(folder "${plugin}" DIRECTORY)
    file(COPY "${QT_PLUGINS}/${plugin}" DESTINATION "${STAGE}/${folder}")
    list(APPEND modules "${QT_PLUGINS}/${plugin}")
endforeach()

# The DLLs each program and plugin imports, and theirs in turn, found in DLL_DIRS by name without regard to
# case, as Windows finds them. Windows' own DLLs are in none of these folders and stay out.
set(dlls_here)
foreach(dir IN LISTS DLL_DIRS)
    file(GLOB found LIST_DIRECTORIES false "${dir}/*.dll")
    list(APPEND dlls_here ${found})
endforeach()
set(pending ${PROGRAMS} ${modules})
set(seen)
set(dlls)
while(pending)
    list(POP_FRONT pending file)
    execute_process(COMMAND "${OBJDUMP}" -p "${file}" OUTPUT_VARIABLE headers COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
    foreach(import IN LISTS imports)
        string(REGEX REPLACE "^DLL Name: " "" name "${import}")
        string(STRIP "${name}" name)
        string(TOLOWER "${name}" name)
        if(name IN_LIST seen)
            continue()
        endif()
        list(APPEND seen "${name}")
        foreach(candidate IN LISTS dlls_here)
            get_filename_component(candidate_name "${candidate}" NAME)
            string(TOLOWER "${candidate_name}" candidate_name)
            if(candidate_name STREQUAL name)
                list(APPEND dlls "${candidate}")
                list(APPEND pending "${candidate}")
                break()
            endif()
        endforeach()
    endforeach()
endwhile()
file(COPY ${dlls} DESTINATION "${STAGE}" FOLLOW_SYMLINK_CHAIN)

# Without their debugging information (most of the MinGW runtime's size), as the Debian package strips.
if(STRIP)
    file(GLOB_RECURSE binaries "${STAGE}/*.exe" "${STAGE}/*.dll")
    foreach(binary IN LISTS binaries)
        file(CHMOD "${binary}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
            WORLD_READ WORLD_EXECUTE)
        execute_process(COMMAND "${STRIP}" --strip-unneeded "${binary}" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
endif()

file(COPY "${QT_CONF}" DESTINATION "${STAGE}")
if(TRANSLATIONS)
    file(COPY ${TRANSLATIONS} DESTINATION "${STAGE}/translations")
endif()
file(COPY "${POLICIES}/" DESTINATION "${STAGE}/policies")
