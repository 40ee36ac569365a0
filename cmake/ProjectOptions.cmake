# One interface target carries the flags every target of ours shares.
add_library(tavlo_options INTERFACE)
target_compile_options(tavlo_options INTERFACE -Wall -Wextra)
if(TAVLO_STRICT)
    target_compile_options(tavlo_options INTERFACE -Wshadow -Werror)
endif()
target_compile_definitions(tavlo_options INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_USE_QSTRINGBUILDER
    TAVLO_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
    TAVLO_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    TAVLO_VERSION_PATCH=${PROJECT_VERSION_PATCH}
    TAVLO_DIRECTORY_SERVER="${TAVLO_DIRECTORY_SERVER}")
if(TAVLO_SANITIZE)
    target_compile_options(tavlo_options INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(tavlo_options INTERFACE -fsanitize=address,undefined)
endif()
