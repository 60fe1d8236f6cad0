// One panel of a goal's netting: a cloth whose border is held by the frame.
// The side panel wraps the back and sides; the top panel is the roof.
#pragma once

#include "Global/src/physics/Cloth.h"
#include "bWare/inc/bVector.h"

class tDrawableNet;

class tNetMesh : public tPhysicsCloth {
public:
    static constexpr float SPRING_KS = 5000.0f;
    static constexpr float SPRING_KD = 6.0f;
    static constexpr unsigned TOP_MESH_TAG = 1024;

    explicit tNetMesh(tDrawableNet* net);
    ~tNetMesh() override;

    void InitAsSideMesh();
    void InitAsTopMesh();
    void BuildBoundingBoxCollisionNormal(bVector3& n, unsigned tag) const;
    // Side panel: the interior vertices follow their cloth particles.
    void UpdateMeshVertices();
    // Steps the panel once while any tested particle still moves; true when
    // it was stepped.
    bool Ripple(float dt);

    // Grid vertex (row, column) of the side panel.
    bVector3& Vertex(int row, int column) { return v3MeshVerticies[row * nNumMeshColumns + column]; }

    bVector3* v3MeshVerticies = nullptr;
    int nNumVerticies = 0;
    unsigned char bMeshChanged = 1;
    unsigned char bIsRippling = 0;
    unsigned char bIsTopMesh = 0;
    int nNumMeshRows = 0;
    int nNumMeshColumns = 0;
    tDrawableNet* pMyNet;

private:
    void AddHorizontalSprings_Top(int row, int firstVertex, int numVerticies, int firstParticle);
};
