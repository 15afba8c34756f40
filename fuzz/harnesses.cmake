# The harnesses of fuzz/: NAME=LIBRARIES. Each NAME.cpp builds fuzz_NAME,
# seeded from fuzz/corpus/NAME/.
set(LEXIPHON_FUZZ_HARNESSES
  wordlist_txt=wordstore
  wordlist_gds=wordstore
  wordlist_delimited=wordstore,platform_textcodec
  voiceindex=voiceindex
  indexcheck=sonrel_core,platform_prompts
  lrc=phrasebox_core
  markup=platform_speech
  commandvoice=platform_speech
  wav=platform_wav,platform_encoder
  mp3=platform_encoder
  registry=platform_registry
  examplefile=phrasebox_core)
