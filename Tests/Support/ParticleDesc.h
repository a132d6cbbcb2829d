// Descriptions of particle records (emitters, forces, planes, polygon lists)
// and of the one-pass material they draw with, as astpack reads them.
//
//   ParticleDesc::Emitter e;                   // a sprite emitter "e" of 10 particles
//   e.m_Name = "sparks";
//   WritePackage("fx.ast", "set QFAS\n" + ParticleDesc::Material() + ParticleDesc::EmitterRecord(e));
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Description lines of the particle records.
namespace ParticleDesc {
struct Emitter {
  std::string m_Type = "PRSP";  // PRSP, PRPT or PRMD
  std::string m_Name = "e";
  int32_t m_Version = 2;
  std::vector<float> m_Location = {0, 0, 0};
  std::vector<float> m_Direction = {0, 1, 0};
  std::vector<float> m_Angles = {0, 0, 0, 0};  // off axis, its variation, off plane, its variation (radians)
  float m_Speed = 30.0f;
  float m_Variation = 0.0f;
  int32_t m_Respawn = 1;
  float m_Lifespan = 1.0f;
  float m_Rate = 0.0f;
  int32_t m_Count = 10;
  std::vector<std::string> m_Forces;
  std::vector<std::string> m_Planes;
  int32_t m_ForceCount = INT32_MIN;  // INT32_MIN: the number of names
  int32_t m_PlaneCount = INT32_MIN;
  int32_t m_EmitType = 0;
  std::string m_Polygon = "poly";
  // Amplitude, its variation, period, its variation, phase (radians), its variation.
  std::vector<float> m_Bubble = {0, 0, 0, 0, 0, 0};
  std::string m_Spawn;  // empty: no spawn block
  int32_t m_DieOnCollision = 0;
  // The kind's data.
  std::string m_Asset = "mat";
  // Size, its variation, grow time, fade time, spin, its variation, phase, its variation.
  std::vector<float> m_Kind = {1, 0, 0, 0, 0, 0, 0, 0};
  int32_t m_Interpolate = 1;
  std::vector<uint32_t> m_Colours = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  float m_MidPoint = 0.5f;
  int32_t m_RandomAxis = 1;
  std::vector<float> m_Orientation = {0, 0, 1};
  float m_OrientationVariation = 0.0f;
};
// The record (asset line and data lines).
std::string EmitterRecord(const Emitter& rEmitter);
// A force record.
std::string Force(const std::string& Name, const std::vector<float>& Location, const std::vector<float>& Direction,
                  float Strength, int32_t Type = 0, float Turbulence = 0.0f, float Speed = 0.1f, float Decay = 0.0f);
// A plane record; each edge is a point and a direction (6 floats).
std::string Plane(const std::string& Name, const std::vector<float>& Location, const std::vector<float>& Normal,
                  float Elasticity, float Friction, const std::vector<std::vector<float>>& Edges = {},
                  int32_t EdgeCount = INT32_MIN);
// A polygon list; each polygon is its edge count, position, first and second vector (10 values).
std::string Polygons(const std::string& Name, const std::vector<std::vector<float>>& List,
                     int32_t Count = INT32_MIN);
// A one-pass untextured material record "Name".
std::string Material(const std::string& Name = "mat");
}  // namespace ParticleDesc
