# Every fuzz target, once, for both builds that make one: fuzz/CMakeLists.txt builds each as a
# libFuzzer program (clang), tests/fuzzreplay/ builds each with the normal compiler as a test
# that replays its corpus, fuzz/corpus/<name>/. Each includer defines
#   kestrel_fuzz_target(<name> <source> [SOURCES <files...>] [INCLUDES <dirs...>]
#                       [LIBS <targets...>] [INSTRUMENT <targets...>] [SANITIZE <targets...>]
#                       [EDGES_ONLY])
# SOURCES are the project's files compiled into the target itself; INSTRUMENT names the linked
# libraries whose code the fuzzer should see coverage of, SANITIZE those it only checks with the
# sanitizers. EDGES_ONLY: the fuzzer sees only which edges of SOURCES ran, not their
# comparisons. A target whose libraries are not part of the build is left out.
set(_fuzz ${PROJECT_SOURCE_DIR}/fuzz)

kestrel_fuzz_target(zyconfig_decode_fuzz ${_fuzz}/ZYConfigDecodeFuzz.cpp
    LIBS zyconfig INSTRUMENT zyconfig)

kestrel_fuzz_target(profile_file_fuzz ${_fuzz}/ProfileFileFuzz.cpp
    SOURCES ${_fuzz}/ScratchFile.cpp
    LIBS kestrel_platform INSTRUMENT kestrel_platform)

kestrel_fuzz_target(lockbox_decrypt_fuzz ${_fuzz}/LockboxDecryptFuzz.cpp
    SOURCES ${PROJECT_SOURCE_DIR}/lockbox/Lockbox.cpp
    INCLUDES ${PROJECT_SOURCE_DIR}/lockbox ${PROJECT_BINARY_DIR}/lockbox/generated
    LIBS lockbox_cipher SANITIZE lockbox_cipher)

kestrel_fuzz_target(wire_message_fuzz ${_fuzz}/WireMessageFuzz.cpp
    LIBS kestrel_wire INSTRUMENT kestrel_wire)

kestrel_fuzz_target(search_answer_fuzz ${_fuzz}/SearchAnswerFuzz.cpp
    LIBS scoutlink kestrel_wire INSTRUMENT scoutlink)

kestrel_fuzz_target(korvel_packet_fuzz ${_fuzz}/KorvelPacketFuzz.cpp
    LIBS devsim_core INSTRUMENT devsim_core)
kestrel_fuzz_target(fleet_file_fuzz ${_fuzz}/FleetFileFuzz.cpp
    LIBS devsim_core INSTRUMENT devsim_core)
kestrel_fuzz_target(config_import_fuzz ${_fuzz}/ConfigImportFuzz.cpp
    LIBS devsim_core INSTRUMENT devsim_core)

# The encoder alone: its library drags Qt in, the encoder needs only the standard library.
kestrel_fuzz_target(qr_encoder_fuzz ${_fuzz}/QrEncoderFuzz.cpp
    SOURCES ${PROJECT_SOURCE_DIR}/services/CQrEncoder.cpp
    INCLUDES ${PROJECT_SOURCE_DIR}/services
    EDGES_ONLY)

# The translator alone, without the rest of its library; it needs Qt for its texts.
kestrel_fuzz_target(language_file_fuzz ${_fuzz}/LanguageFileFuzz.cpp
    SOURCES ${PROJECT_SOURCE_DIR}/services/Language.cpp ${_fuzz}/ScratchFile.cpp
    INCLUDES ${PROJECT_SOURCE_DIR}/services
    LIBS kestrel_platform Qt6::Core Qt6::Widgets INSTRUMENT kestrel_platform)

# The packet layouts alone, without the device-list windows around them.
kestrel_fuzz_target(lan_config_reply_fuzz ${_fuzz}/LanConfigReplyFuzz.cpp
    SOURCES ${PROJECT_SOURCE_DIR}/devices/LanConfigPackets.cpp
    INCLUDES ${PROJECT_SOURCE_DIR}/devices ${PROJECT_SOURCE_DIR}/workspace)
