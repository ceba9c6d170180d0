# Writes the AppStream metainfo from its template; run as a script so that the build and the test that
# validates the screenshot block make it the same way.
# cmake -DINPUT=… -DOUTPUT=… -DTESTMARK_APPSTREAM_ID=… -DPROJECT_VERSION=… [-DTESTMARK_SCREENSHOT_URL=…] -P
set(TESTMARK_SCREENSHOTS "")
if(TESTMARK_SCREENSHOT_URL)
    string(REGEX REPLACE "/+$" "" base "${TESTMARK_SCREENSHOT_URL}")
    set(captions_ru "Данные ученика" "Вопрос теста" "Результаты тестирования")
    set(captions_en "The student's data" "A question of the test" "The results")
    set(TESTMARK_SCREENSHOTS "  <screenshots>\n")
    foreach(index RANGE 0 2)
        math(EXPR number "${index} + 1")
        list(GET captions_ru ${index} ru)
        list(GET captions_en ${index} en)
        set(type "")
        if(index EQUAL 1)
            set(type " type=\"default\"")
        endif()
        string(APPEND TESTMARK_SCREENSHOTS
            "    <screenshot${type}>\n"
            "      <caption>${ru}</caption>\n"
            "      <caption xml:lang=\"en\">${en}</caption>\n"
            "      <image>${base}/form${number}.png</image>\n"
            "    </screenshot>\n")
    endforeach()
    string(APPEND TESTMARK_SCREENSHOTS "  </screenshots>")
endif()
configure_file(${INPUT} ${OUTPUT} @ONLY)
