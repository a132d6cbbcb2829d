# Unity builds of the engine: its library of each flavour compiles its
# sources eight at a time as one source (CMake's UNITY_BUILD), so the headers
# they share are read, and the inline functions and templates they use are
# made and optimised, once per eight instead of once per source: half the
# compile work of those sources.
#
# A batch is one object in the library's archive, which a link takes whole
# when it needs any of its symbols.  The game is not batched: a batch that a
# tool or suite needs would take in with it the program's start-up, which
# calls the built-in default font that only the programs link (and the tools,
# which write that font, cannot), so every tool and suite would fail to link.
# The console layer is compiled once per build, not per flavour, and its host
# sources share many file-local names: it is not batched either.
#
# Names at file scope, in the anonymous namespace too, are shared by the
# sources of a batch.  The sources below define file-local names that another
# engine source defines too (listed after each): they are compiled on their
# own, as before, so that no source needs renaming.  Every other engine
# source compiles as one source with all the rest, whatever the batches: a
# new source whose file-local names clash with another's fails to compile in
# its batch; give its names its own prefix, or list it here.  A source comes
# off the list once its names are its own.
set(ORBIAN_UNITY_SKIP
  "QFLib/Src/MenuLib/Shared/MLControl3Models.cpp: IsSeparator NODE_FLAGS"
  "QFLib/Src/MenuLib/Shared/MLControl3Tags.cpp: IsTrue"
  "QFLib/Src/MenuLib/Shared/MLControlBindings.cpp: IsStringType ReadHex ReleaseDS"
  "QFLib/Src/MenuLib/Shared/MLControlDraw.cpp: FULLY_SHOWN"
  "QFLib/Src/MenuLib/Shared/MLControlFade.cpp: FULLY_SHOWN"
  "QFLib/Src/MenuLib/Shared/MLControlText.cpp: CutLength"
  "QFLib/Src/MenuLib/Shared/MLMovement.cpp: HasLinks"
  "QFLib/Src/MenuLib/Shared/MLScreenFrame.cpp: DEFCURSOR_NONE SOUND_VOLUME ShownAndEnabled"
  "QFLib/Src/MenuLib/Shared/MLShortcuts.cpp: OpenMenus ShownAndEnabled"
  "QFLib/Src/MenuLib/Shared/MLSlider.cpp: DEFAULT_COLOUR"
  "QFLib/Src/MenuLib/Shared/MLTableUpdate.cpp: RepeatOf"
  "QFLib/Src/MenuLib/Shared/MLXMLAttributes.cpp: IsTrue Saturate16 StartsWith s_Breaks"
  "QFLib/Src/QFAnim/Shared/QFAnimData.cpp: SameName kFile"
  "QFLib/Src/QFAnim/Shared/QFAnimList.cpp: kFile s_bTypeRegistered"
  "QFLib/Src/QFAnim/Shared/QFAnimTree.cpp: kFile kWhite s_bTypeRegistered"
  "QFLib/Src/QFAnim/Shared/QFDisplayFrame.cpp: kClaim kFile"
  "QFLib/Src/QFAnimBlender/Shared/QFGraph.cpp: kFile"
  "QFLib/Src/QFAnimBlender/Shared/QFGraphNodes.cpp: kFile kScratchNodes"
  "QFLib/Src/QFAnimBlender/Shared/QFStateGraph.cpp: SameName kFile kScratchNodes"
  "QFLib/Src/QFAsset/Shared/QFVars.cpp: TextOf"
  "QFLib/Src/QFBinSort/Shared/QFBinSort.cpp: ClaimArray"
  "QFLib/Src/QFBitmap/WII/WIIBitmap.cpp: kDefaultTexturePath kTexelClaim kZeroedTexelClaim s_bTypeRegistered tChunkType"
  "QFLib/Src/QFCamera/WII/MSCamera.cpp: PI ToGXColor"
  "QFLib/Src/QFDebug/WII/MSDebugScreen.cpp: s_pInput"
  "QFLib/Src/QFFMV/WII/WIIFMVStream.cpp: FILE_NAME s_bInitialised s_pFactory"
  "QFLib/Src/QFFile/Shared/MemoryFileSystem.cpp: HexDigit ReadHex"
  "QFLib/Src/QFFile/Shared/WadFileSystem.cpp: IsSeparator SameName"
  "QFLib/Src/QFFile/WII/LegacyFileSystem.cpp: FoldChar"
  "QFLib/Src/QFFont/WII/MSFontPresenter.cpp: CLEAR_ALL"
  "QFLib/Src/QFInput/WII/MSInputPort.cpp: PI"
  "QFLib/Src/QFLight/Shared/QFLight.cpp: UNITS_PER_RADIAN kFile s_bRegistered"
  "QFLib/Src/QFMaterial/Shared/QFMaterial.cpp: kFile"
  "QFLib/Src/QFMaterial/Shared/QFMaterialBuild.cpp: kFile"
  "QFLib/Src/QFMaterial/WII/WIIMaterial.cpp: kFile s_bTypeRegistered"
  "QFLib/Src/QFMaterial/WII/WIIShader.cpp: kFile"
  "QFLib/Src/QFMaterial/WII/WIIShaderParser.cpp: kFile"
  "QFLib/Src/QFModel/Shared/QFModel.cpp: BytesLeft Free kFile kListClaim kTableClaim"
  "QFLib/Src/QFModel/Shared/QFModelChunks.cpp: BytesLeft Claim Free kClaim kFile tChunkType"
  "QFLib/Src/QFModel/Shared/QFSkeleton.cpp: BytesLeft Claim Free kFile s_bRegistered"
  "QFLib/Src/QFModel/WII/WIIModel.cpp: kFile s_bRegistered"
  "QFLib/Src/QFModel/WII/WIIModelData.cpp: RoundUp4 kFile kMorphClaim"
  "QFLib/Src/QFModel/WII/WIIModelMesh.cpp: kFile kListClaim"
  "QFLib/Src/QFModel/WII/WIISkin.cpp: kFile s_bInitialised"
  "QFLib/Src/QFModel/WII/WIISkinBuild.cpp: kFile kMorphClaim kTableClaim kWorkClaim"
  "QFLib/Src/QFScreen/WII/MSScreen.cpp: FrameBufferSize kDefaultGroup"
  "QFLib/Src/QFScreen/WII/MSScreenHomeMenu.cpp: Release"
  "QFLib/Src/QFScreen/WII/MSScreenProjection.cpp: FrameBufferSize s_State"
  "QFLib/Src/QFScreen/WII/MSScreenTarget.cpp: IsBadPointer"
  "QFLib/Src/QFScreen/WII/QFScreenFrame.cpp: s_State"
  "QFLib/Src/QFSnd/Shared/QFSnd.cpp: FILE_NAME"
  "QFLib/Src/QFSnd/Shared/QFSndBlock.cpp: FILE_NAME Fold NAME_BUFFER"
  "QFLib/Src/QFSnd/Shared/QFSndDefinition.cpp: FILE_NAME"
  "QFLib/Src/QFSnd/Shared/QFSndHandle.cpp: FILE_NAME"
  "QFLib/Src/QFSnd/Shared/QFVorbis.cpp: FILE_NAME"
  "QFLib/Src/QFSwoosh/WII/WIISwoosh.cpp: kFile"
  "QFLib/Src/QFSnd/WII/NTSndMCSHandle.cpp: FILE_NAME"
  "QFLib/Src/QFSnd/WII/NTSndVorbis.cpp: FILE_NAME"
  "QFLib/Src/QFSnd/WII/NTSndVorbisHandle.cpp: FILE_NAME"
  "QFLib/Src/QFSnd/WII/NTSndWii.cpp: FILE_NAME s_pFactory"
  "QFLib/Src/QFSys/Shared/QFSysRegistry.cpp: kMaxEntries"
  "QFLib/Src/QFText/Shared/QFTextStringTable.cpp: kEmptyText"
  "QFLib/Src/QFWorld/Shared/QFWorldNode.cpp: kFile"
  "QFLib/Src/QFWorld/Shared/QFWorldVolumes.cpp: kFile s_bRegistered"
  "QFLib/Src/XQMem/Shared/XQMemBlock.cpp: tLayout"
)

# orbian_unity_build(<target>): batches the target's sources, less the listed
# ones, eight at a time within each module's folder (QFLib/Src/<Module>): a
# batch of one module's sources takes into a link what that module needs, as
# its sources did one by one, where a batch across modules would take
# unrelated modules, and their static set-up, into every tool and suite that
# needs one source of it.
function(orbian_unity_build target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  get_target_property(srcs ${target} SOURCES)
  set(skipped "")
  foreach(entry IN LISTS ORBIAN_UNITY_SKIP)
    string(REGEX REPLACE ":.*$" "" src "${entry}")
    if(NOT EXISTS ${ORBIAN_ROOT}/${src})
      message(FATAL_ERROR "ORBIAN_UNITY_SKIP (cmake/OrbianUnity.cmake) names ${src}, which no longer exists: "
                          "take it off the list")
    endif()
    list(APPEND skipped ${ORBIAN_ROOT}/${src})
  endforeach()
  foreach(src IN LISTS srcs)
    if(src IN_LIST skipped)
      continue()
    endif()
    file(RELATIVE_PATH rel ${ORBIAN_ROOT} ${src})
    string(REGEX REPLACE "^QFLib/Src/([^/]+)/.*$" "\\1" module "${rel}")
    string(MAKE_C_IDENTIFIER "${module}" module)
    if(NOT DEFINED count_${module})
      set(count_${module} 0)
    endif()
    math(EXPR batch "${count_${module}} / 8")
    math(EXPR count_${module} "${count_${module}} + 1")
    set_property(SOURCE ${src} TARGET_DIRECTORY ${target} PROPERTY UNITY_GROUP ${module}_${batch})
  endforeach()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # gcc's check for a type with internal linkage in a class of another file
    # reads the sources batched into one as headers: it is off (as for the
    # suites).
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()
