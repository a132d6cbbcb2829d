# Copies the built disc's files of each kind among the seeds of the fuzz
# target that reads that kind: cmake -DDISC=<disc> -DSOURCE=<Data> -DOUT=<seeds> -P FuzzSeeds.cmake
# writes <seeds>/<target>/<file>, a file name per disc path ('/' as '_').
set(kinds
  "fuzz_registry: QF.reg"
  "fuzz_ini: *.ini"
  "fuzz_intro_list: Startup/*.txt"
  "fuzz_text_table: text/*/*.dat"
  "fuzz_wad: *.wad"
  "fuzz_bitmap: Startup/*.ast menu/*.ast gui/*.ast images/*/*.ast images/*.ast activities/zantic/zantic_textures.ast activities/slider/s_01_p_01_textures.ast Vantrel/Def_txtr.ast Vantrel/DebugAsset.ast Vantrel/Assert.ast fonts/*.ast Vantrel/def_font.ast"
  "fuzz_asset_package: Samples/markers.ast"
  "fuzz_font_file: fonts/*.fnt Vantrel/*.fnt"
  "fuzz_shader_script: MShader/*.tev"
  "fuzz_eid: Sound/*.EID Sound/*/*.EID"
  "fuzz_qff: Vantrel/WII.QFF"
  "fuzz_mcs: Sound/data/*.mcs"
  "fuzz_vorbis: Sound/data/*.ogg"
  "fuzz_content_package: DB/*.dat"
  "fuzz_globe_content: DB/*.dat"
  "fuzz_unlock_display: DB/*.dat"
  "fuzz_quiz_generation: DB/*.dat"
  "fuzz_question_cycle: DB/*.dat"
  "fuzz_zantic_game: DB/*.dat"
  "fuzz_zantic_props: activities/zantic/zantic_anims.ast activities/zantic/zantic_textures.ast activities/zantic/zantic_models.ast images/*.ast"
  "fuzz_award_rules: awards/*.xml"
  "fuzz_model_package: Samples/models.ast Samples/skin.ast backgrounds/curtain.ast menu/globe.ast menu/gallery_frames.ast activities/zantic/zantic_models.ast activities/slider/s_01_p_01_models.ast"
  "fuzz_anim_package: menu/items.ast menu/gallery_frame_*.ast home/mascot/*.ast Samples/skin_anims.ast activities/zantic/*.ast"
  "fuzz_home_menu: Vantrel/HomeButton/*.txt Vantrel/HomeButton/*.csv Vantrel/HomeButton/homeBtn.arc"
  "fuzz_mascot_assets: home/mascot/*.ast activities/zantic/*.ast"
  "fuzz_spline_model: Samples/splines.ast"
  "fuzz_world_package: Samples/scene_tree.ast"
  "fuzz_particle_package: Samples/particles.ast quiz/quiz_particles.ast Samples/particle_edit.ast"
  "fuzz_credits_txt: credits.txt"
  # The jigsaw's pieces, lid and sparks.
  "fuzz_bitmap: activities/jigsaw/*_textures.ast"
  "fuzz_model_package: activities/jigsaw/set_01_models.ast activities/jigsaw/set_01_cover_models.ast"
  "fuzz_particle_package: activities/jigsaw/jigsaw_particles_models.ast"
  "fuzz_overlay: gui/Overlays/*.dat")
# Files that live inside the archives: their sources.
set(archived
  "fuzz_mix_levels: orbian/Sound/MixConfig.xml"
  "fuzz_tutorial_sequences: orbian/Sound/Tutorial_Narration_Sequences.xml"
  "fuzz_screen_description: orbian/Screens/*.xml"
  "fuzz_text_input_kit: orbian/gui/*"
  "fuzz_globe_text: orbian/globe/*.csv"
  "fuzz_globe_label_text: orbian/globe/*.csv"
  "fuzz_scores_txt: orbian/Scores.txt")
get_filename_component(DISC ${DISC} ABSOLUTE)
get_filename_component(SOURCE ${SOURCE} ABSOLUTE)
get_filename_component(OUT ${OUT} ABSOLUTE)
file(REMOVE_RECURSE ${OUT})
function(copy_seeds root entries)
  foreach(entry IN LISTS entries)
    string(REGEX MATCH "^([a-z_]+): *(.*)$" _ "${entry}")
    set(target ${CMAKE_MATCH_1})
    string(REPLACE " " ";" patterns "${CMAKE_MATCH_2}")
    foreach(pattern IN LISTS patterns)
      file(GLOB files RELATIVE ${root} ${root}/${pattern})
      foreach(file IN LISTS files)
        string(REPLACE "/" "_" name ${file})
        file(MAKE_DIRECTORY ${OUT}/${target})
        file(COPY_FILE ${root}/${file} ${OUT}/${target}/disc_${name})
      endforeach()
    endforeach()
  endforeach()
endfunction()
copy_seeds(${DISC} "${kinds}")
copy_seeds(${SOURCE} "${archived}")
