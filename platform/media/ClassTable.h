#pragma once
// The table of filter classes the layer can create, and the GStreamer elements behind each.
// A class exists only while its key HKEY_CLASSES_ROOT\CLSID\{...} exists; the layer writes the keys of
// the installed classes the first time it meets a registry store.

#include "platform/base/WideText.h"
#include "platform/media/Com.h"

#include <string>
#include <vector>

namespace kestu {

enum class ClassKind {
  Graph,          // the filter graph manager
  FileSource,     // byte-stream source of a file: filesrc
  FileSplitter,   // a source that reads and splits a file by itself (filesrc and a demuxer or parser)
  Transform,      // a splitter or decoder that automatic connection may insert
  AudioRenderer,  // the system's audio output
  Vmr9,           // windowless video renderer with mixer bitmap
  Evr,            // windowless video renderer with display control
};

struct ClassRow {
  CLSID clsid;              // class identity
  const char16_t* name;     // friendly name: the default value of the class key
  ClassKind kind;           // what kind of object it makes
  const char* factories;    // GStreamer element factories, comma-separated, in order of preference
};

class ClassTable {
 public:
  static const std::vector<ClassRow>& Rows();
  static const ClassRow* Find(REFCLSID clsid);
  // Every element the class needs is installed.
  static bool Installed(const ClassRow& row);
  // The class key exists in the registry now.
  static bool Visible(const ClassRow& row);
  // Writes the keys of the installed classes when this registry store has not had them yet.
  static void EnsureRegistered();
  static HRESULT CreateObject(REFCLSID clsid, IUnknown** object);
  // For automatic connection: the class an element of this factory counts as. Sets *hidden when every
  // class offering the factory is hidden (the factory must then not be used); null with *hidden false
  // when no class names the factory (the element is then an anonymous helper with a name-based id).
  static const ClassRow* ClassForFactory(const char* factory, bool* hidden);
  // The identity given to elements that no class names.
  static CLSID FactoryClassId(const char* factory);
};

}  // namespace kestu
