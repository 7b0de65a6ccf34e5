#pragma once
// The 2D engine's rotation toolkit for the library's 3D objects: 3×3
// rotation matrices acting on column vectors (v' = M v), Euler angles in six
// axis orders, and the reduction of a direction to angles. Matrices come
// packed (nine floats row after row) or as the object record's rows (three
// rows of four floats). Angles are radians: a about x, b about y, c about z.

#include "platform/rdxcore/RdxApi.h"

#include <array>

namespace velmora {

using Matrix3 = std::array<float, 9>;
struct Vector3 {
    float x = 0, y = 0, z = 0;
};
using RecordMatrix = float[3][4];

// The axis orders of a 3D object; the product each stands for:
// 0 Rz·Ry·Rx, 1 Ry·Rz·Rx, 2 Rz·Rx·Ry, 3 Rx·Rz·Ry, 4 Ry·Rx·Rz, 5 Rx·Ry·Rz.
inline constexpr int kAxisOrderCount = 6;

void Identity(Matrix3& m);
void Identity(RecordMatrix m);
void RotX(Matrix3& m, float a);
void RotY(Matrix3& m, float b);
void RotZ(Matrix3& m, float c);
// The product of the order's table; orders outside 0..5 give the identity.
void EulerToMatrix(Matrix3& m, float a, float b, float c, int order);
// The record-row form builds order 0.
void EulerToMatrix(RecordMatrix m, float a, float b, float c);
// A becomes B · A.
void Multiply(Matrix3& a, const Matrix3& b);
void Multiply(RecordMatrix a, const RecordMatrix b);
// A becomes Bᵀ · A.
void MultiplyTransposed(Matrix3& a, const Matrix3& b);
void Transpose(Matrix3& m);
// (x, y, z) becomes M (x, y, z), or Mᵀ (x, y, z).
void Transform(float& x, float& y, float& z, const Matrix3& m);
void Transform(float& x, float& y, float& z, const RecordMatrix m);
void TransformTransposed(float& x, float& y, float& z, const Matrix3& m);
void TransformTransposed(float& x, float& y, float& z, const RecordMatrix m);

// Each turns the vector in one coordinate plane so that one component
// becomes 0 and returns the angle, in [-π/2, 3π/2): ReduceX turns (y, z)
// into (r, 0), ReduceY (x, z) into (0, r), ReduceZ (x, y) into (0, r).
float ReduceX(float& x, float& y, float& z);
float ReduceY(float& x, float& y, float& z);
float ReduceZ(float& x, float& y, float& z);
// The angles whose matrix of `order` turns the y axis onto (x, y, z)
// (orders 0..4; order 5 leaves two components standing).
void DirectionToAngles(int order, float& a, float& b, float& c, float x, float y, float z);
// Sets the object's angles so that it faces away from its target: the
// direction from the target to the object, in the object's own order.
void FaceTarget(RdxObject& object);

// What the 3D object and the 3D cursor do to the record they stand for:
// show or hide it in the 3D pass; turn its orientation by the angles of
// order 0 (Rz(c)·Ry(b)·Rx(a)·orientation); set its angles from a direction
// in its own axis order.
void ShowObject(RdxObject& object, bool visible);
void RotateObject(RdxObject& object, float a, float b, float c);
void PointObjectAt(RdxObject& object, float x, float y, float z);

// The object's orientation and second matrix, to and from either form.
void GetOrientation(const RdxObject& object, RecordMatrix m);
void GetOrientation(const RdxObject& object, Matrix3& m);
void SetOrientation(RdxObject& object, const RecordMatrix m);
void SetOrientation(RdxObject& object, const Matrix3& m);
void GetSecondMatrix(const RdxObject& object, RecordMatrix m);
void GetSecondMatrix(const RdxObject& object, Matrix3& m);
void SetSecondMatrix(RdxObject& object, const RecordMatrix m);
void SetSecondMatrix(RdxObject& object, const Matrix3& m);

// Angles of order 0 that rebuild a rotation matrix, each in [0, 2π). A
// rotation has two such sets; the one with cos a >= 0 is returned. Where
// the first column's x and y are both 0 (cos b = 0) c is 0.
void MatrixToEulerZYX(const Matrix3& m, float& a, float& b, float& c);

} // namespace velmora
