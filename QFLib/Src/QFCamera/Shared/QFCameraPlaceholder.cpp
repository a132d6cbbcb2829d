// Placeholder of the current camera until the camera module exists: one
// camera whose matrices are the identity.
#include "QFCamera/QFCamera.h"

qfcamera* QFCamera_GetCurrent() {
  static qfcamera s_Camera = [] {
    qfcamera Camera;
    const msmatrix& Identity = *QFMatrix_GetUnity();
    Camera.MSCamera.ViewMatrix = Identity;
    Camera.MSCamera.ProjMatrix = Identity;
    Camera.MSCamera.CullViewMatrix = Identity;
    Camera.MSCamera.CullProjMatrix = Identity;
    return Camera;
  }();
  return &s_Camera;
}
