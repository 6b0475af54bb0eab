# One interface target that every target of ours links: language level, warnings,
# Qt strictness and the sanitizers of the test build.
add_library(kiv_options INTERFACE)
target_compile_features(kiv_options INTERFACE cxx_std_17)
target_compile_definitions(kiv_options INTERFACE
    QT_MESSAGELOGCONTEXT
    QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_ASCII
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_DEPRECATED_WARNINGS
    QT_DISABLE_DEPRECATED_BEFORE=0x050F00)
target_compile_options(kiv_options INTERFACE
    -Wall -Wextra -Werror -Wno-error=deprecated-declarations)

if(KIV_SANITIZE)
    set(_kiv_san -fsanitize=address,undefined -fno-sanitize=vptr,function
        -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_compile_options(kiv_options INTERFACE ${_kiv_san})
    target_link_options(kiv_options INTERFACE ${_kiv_san})
endif()
