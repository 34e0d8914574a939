#pragma once
// FluidSynth, loaded when the built-in synthesizer is first opened instead of
// when the program starts: the library pulls in some sixty others (audio
// servers, codecs, SDL), which would add several milliseconds to the start of
// every run, also of runs that never make a sound.
//
// Include this after <fluidsynth.h>; the fluid_* calls of the including file
// then go through the loaded library. Call FluidSynthLibrary::Load() (true when
// the library and all these functions are there) before the first of them.
#include <fluidsynth.h>
#include <string>

// clang-format off
#define VARDEL_FLUID_FUNCTIONS(X) \
    X(new_fluid_settings) \
    X(delete_fluid_settings) \
    X(fluid_settings_get_type) \
    X(fluid_settings_setnum) \
    X(fluid_settings_setint) \
    X(fluid_settings_setstr) \
    X(fluid_settings_getnum) \
    X(fluid_settings_getint) \
    X(new_fluid_synth) \
    X(delete_fluid_synth) \
    X(fluid_synth_sfload) \
    X(new_fluid_audio_driver) \
    X(delete_fluid_audio_driver) \
    X(fluid_synth_noteon) \
    X(fluid_synth_noteoff) \
    X(fluid_synth_key_pressure) \
    X(fluid_synth_cc) \
    X(fluid_synth_program_change) \
    X(fluid_synth_channel_pressure) \
    X(fluid_synth_pitch_bend) \
    X(fluid_synth_system_reset) \
    X(fluid_synth_sysex) \
    X(fluid_synth_set_gain) \
    X(fluid_synth_get_gain) \
    X(fluid_set_log_function) \
    X(new_fluid_player) \
    X(delete_fluid_player) \
    X(fluid_player_add_mem) \
    X(fluid_player_play) \
    X(fluid_player_get_status) \
    X(fluid_player_get_total_ticks) \
    X(fluid_player_get_current_tick) \
    X(new_fluid_file_renderer) \
    X(delete_fluid_file_renderer) \
    X(fluid_file_renderer_process_block)
// clang-format on

struct FluidSynthLibrary {
#define VARDEL_FLUID_MEMBER(name) decltype(&::name) name = nullptr;
    VARDEL_FLUID_FUNCTIONS(VARDEL_FLUID_MEMBER)
#undef VARDEL_FLUID_MEMBER

    // Loads the library once (thread-safe); false when it or a function is missing.
    static bool Load();
    // Why Load failed.
    static const std::string& Error();
    static const FluidSynthLibrary& Get();
};

#ifndef VARDEL_FLUID_NO_REDIRECT
#define VARDEL_FLUID_REDIRECT(name)       FluidSynthLibrary::Get().name
#define new_fluid_settings                VARDEL_FLUID_REDIRECT(new_fluid_settings)
#define delete_fluid_settings             VARDEL_FLUID_REDIRECT(delete_fluid_settings)
#define fluid_settings_get_type           VARDEL_FLUID_REDIRECT(fluid_settings_get_type)
#define fluid_settings_setnum             VARDEL_FLUID_REDIRECT(fluid_settings_setnum)
#define fluid_settings_setint             VARDEL_FLUID_REDIRECT(fluid_settings_setint)
#define fluid_settings_setstr             VARDEL_FLUID_REDIRECT(fluid_settings_setstr)
#define fluid_settings_getnum             VARDEL_FLUID_REDIRECT(fluid_settings_getnum)
#define fluid_settings_getint             VARDEL_FLUID_REDIRECT(fluid_settings_getint)
#define new_fluid_synth                   VARDEL_FLUID_REDIRECT(new_fluid_synth)
#define delete_fluid_synth                VARDEL_FLUID_REDIRECT(delete_fluid_synth)
#define fluid_synth_sfload                VARDEL_FLUID_REDIRECT(fluid_synth_sfload)
#define new_fluid_audio_driver            VARDEL_FLUID_REDIRECT(new_fluid_audio_driver)
#define delete_fluid_audio_driver         VARDEL_FLUID_REDIRECT(delete_fluid_audio_driver)
#define fluid_synth_noteon                VARDEL_FLUID_REDIRECT(fluid_synth_noteon)
#define fluid_synth_noteoff               VARDEL_FLUID_REDIRECT(fluid_synth_noteoff)
#define fluid_synth_key_pressure          VARDEL_FLUID_REDIRECT(fluid_synth_key_pressure)
#define fluid_synth_cc                    VARDEL_FLUID_REDIRECT(fluid_synth_cc)
#define fluid_synth_program_change        VARDEL_FLUID_REDIRECT(fluid_synth_program_change)
#define fluid_synth_channel_pressure      VARDEL_FLUID_REDIRECT(fluid_synth_channel_pressure)
#define fluid_synth_pitch_bend            VARDEL_FLUID_REDIRECT(fluid_synth_pitch_bend)
#define fluid_synth_system_reset          VARDEL_FLUID_REDIRECT(fluid_synth_system_reset)
#define fluid_synth_sysex                 VARDEL_FLUID_REDIRECT(fluid_synth_sysex)
#define fluid_synth_set_gain              VARDEL_FLUID_REDIRECT(fluid_synth_set_gain)
#define fluid_synth_get_gain              VARDEL_FLUID_REDIRECT(fluid_synth_get_gain)
#define fluid_set_log_function            VARDEL_FLUID_REDIRECT(fluid_set_log_function)
#define new_fluid_player                  VARDEL_FLUID_REDIRECT(new_fluid_player)
#define delete_fluid_player               VARDEL_FLUID_REDIRECT(delete_fluid_player)
#define fluid_player_add_mem              VARDEL_FLUID_REDIRECT(fluid_player_add_mem)
#define fluid_player_play                 VARDEL_FLUID_REDIRECT(fluid_player_play)
#define fluid_player_get_status           VARDEL_FLUID_REDIRECT(fluid_player_get_status)
#define fluid_player_get_total_ticks      VARDEL_FLUID_REDIRECT(fluid_player_get_total_ticks)
#define fluid_player_get_current_tick     VARDEL_FLUID_REDIRECT(fluid_player_get_current_tick)
#define new_fluid_file_renderer           VARDEL_FLUID_REDIRECT(new_fluid_file_renderer)
#define delete_fluid_file_renderer        VARDEL_FLUID_REDIRECT(delete_fluid_file_renderer)
#define fluid_file_renderer_process_block VARDEL_FLUID_REDIRECT(fluid_file_renderer_process_block)
#endif
