# Build step: the Windows icon MAINICON.ico made from the program's own MAINICON.xpm, as the Linux menu icons
# are: the pixels stay sharp, an enlargement repeats each pixel whole and a size between two whole multiples
# is made from the next larger one, so that only a reduction smooths. Every size is stored at 32 bits (an
# alpha channel for the transparent parts), the 256-pixel one as PNG as Windows keeps it.
#     cmake -DXPM=MAINICON.xpm -DICO=MAINICON.ico -DWORK=folder -DCONVERT=convert -DICOTOOL=icotool -P MakeIcon.cmake
cmake_minimum_required(VERSION 3.25)
set(sizes 16 24 32 48 64 128 256)
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${CONVERT}" "${XPM}" -format "%w" info: OUTPUT_VARIABLE source_size
    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(small)
foreach(size IN LISTS sizes)
    math(EXPR whole "(${size} + ${source_size} - 1) / ${source_size}")
    math(EXPR enlarged "${source_size} * ${whole}")
    set(png "${WORK}/MAINICON-${size}.png")
    execute_process(COMMAND "${CONVERT}" "${XPM}" -filter point -resize ${enlarged}x${enlarged}
        -filter Lanczos -resize ${size}x${size} "PNG32:${png}" COMMAND_ERROR_IS_FATAL ANY)
    if(size EQUAL 256)
        set(large "${png}")
    else()
        list(APPEND small "${png}")
    endif()
endforeach()
execute_process(COMMAND "${ICOTOOL}" --create --bit-depth=32 --output=${ICO} ${small} --raw=${large}
    COMMAND_ERROR_IS_FATAL ANY)
