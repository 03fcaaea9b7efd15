// File: sysCommonU/Quat.h
//
// Quaternions (w, x, y, z) with the table-based conversions and the
// shortest-arc slerp the cameras and joints blend with. Plain value; any
// thread.
#pragma once

struct Matrix34;

struct Quat {
  Quat() = default;
  Quat(float w_, float x_, float y_, float z_) : w(w_), x(x_), y(y_), z(z_) {}

  void set(float w_, float x_, float y_, float z_) {
    w = w_;
    x = x_;
    y = y_;
    z = z_;
  }
  // All four components 0.
  void zeroFourFloats() { set(0.0f, 0.0f, 0.0f, 0.0f); }
  float norm2() const { return w * w + x * x + y * y + z * z; }
  // The conjugate over the squared norm; a zero quaternion gives its
  // conjugate.
  Quat inverse() const;
  // Divides by the length; a zero quaternion stays zero.
  void normalise();
  // The Hamilton product; the left factor is applied last.
  Quat operator*(const Quat& other) const;

  // Shortest-arc interpolation from this to q2 by the table sine (not
  // renormalised); sines below 1e-5 fall back to the straight blend.
  void slerp(const Quat& q2, float t, Quat& out) const;
  // qz * qy * qx of the half angles (cosines exact, sines from the table).
  void fromEuler(float ax, float ay, float az);
  // The rotation part of the matrix, w made non-negative, normalised.
  void fromMatrix(const Matrix34& matrix);

  float w, x, y, z;
};
