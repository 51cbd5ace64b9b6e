set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_CXX_FLAGS_RELEASE "-O2")
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

# Nothing reads errno; without it a square root is one instruction and gives the same result.
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-Wall;-Wextra;-Wshadow;-fno-math-errno>")

option(BRUMELO_SANITIZE "Build with the address and undefined-behaviour sanitizers" OFF)
if(BRUMELO_SANITIZE)
    set(CMAKE_CXX_FLAGS_RELEASE "-O1 -g1 -fno-omit-frame-pointer")
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
    add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all)
    add_link_options(-fsanitize=address,undefined)
endif()

option(BRUMELO_FUZZ "Instrument for libFuzzer, which needs Clang" OFF)
if(BRUMELO_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link -fno-sanitize=function)
    add_compile_options(-Wno-inconsistent-missing-override) # a property's row cannot know whether it overrides
endif()
