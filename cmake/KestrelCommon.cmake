# Settings every target of the project shares: link kestrel_common PRIVATE.
add_library(kestrel_common INTERFACE)
target_compile_features(kestrel_common INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
# Qt, GoogleTest and Google Benchmark come in as system headers, so only our own code is checked.
set(_kestrel_warnings
    -Wall -Wextra -Wold-style-cast -Wnon-virtual-dtor -Wno-missing-field-initializers
    -Wshadow -Woverloaded-virtual -Wsign-conversion)
# GCC 12's optimiser, once it inlines libstdc++'s string internals as a Release build (-O3)
# does, reports -Wrestrict inside char_traits.h for ordinary code: "k" + std::to_string(i) is said
# to copy overlapping memory. It is a false positive known of GCC 12, and the expression is the
# common way to build a string, so the warning is off for that compiler alone rather than every
# such expression contorted into a form that happens not to trip it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    list(APPEND _kestrel_warnings -Wno-restrict)
endif()
if(KESTREL_WERROR)
    list(APPEND _kestrel_warnings -Werror)
endif()
target_compile_options(kestrel_common INTERFACE "$<$<COMPILE_LANGUAGE:CXX>:${_kestrel_warnings}>")
target_compile_definitions(kestrel_common INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING
    QT_USE_QSTRINGBUILDER
    QT_NO_KEYWORDS)

if(KESTREL_SANITIZE)
    set(_kestrel_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_compile_options(${_kestrel_san})
    add_link_options(${_kestrel_san})
endif()

# ThreadSanitizer finds data races in our own code. Qt and the other system libraries are not
# built for it; tests/tsan.supp holds the one suppression that follows from that.
option(KESTREL_SANITIZE_THREAD "Build everything with ThreadSanitizer" OFF)
if(KESTREL_SANITIZE AND KESTREL_SANITIZE_THREAD)
    message(FATAL_ERROR "KESTREL_SANITIZE and KESTREL_SANITIZE_THREAD cannot be combined: "
                        "AddressSanitizer and ThreadSanitizer exclude each other. Turn one of them off.")
endif()
if(KESTREL_SANITIZE_THREAD)
    set(_kestrel_tsan -fsanitize=thread -fno-omit-frame-pointer)
    add_compile_options(${_kestrel_tsan})
    add_link_options(${_kestrel_tsan})
endif()
