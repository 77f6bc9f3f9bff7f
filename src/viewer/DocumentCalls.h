// The JWW document's layer set-up, extent and drawing, called where the
// document has them; a document without them leaves layers and extent as
// they are and draws nothing.
#pragma once

namespace zv {

template <class D>
void CallSetGAttLayer(D& d) {
  if constexpr (requires { d.SetGAttLayer(); }) d.SetGAttLayer();
}

template <class D>
void CallGetMinMaxZahyo(D& d) {
  if constexpr (requires { d.GetMinMaxZahyo(); }) d.GetMinMaxZahyo();
}

template <class D>
void CallGLDrawALL(D& d) {
  if constexpr (requires { d.GLDrawALL(); }) d.GLDrawALL();
}

}  // namespace zv
