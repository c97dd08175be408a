-- The bitmap gallery: bitmaps (files "bmp<BMP_ID>.bmp" in the gallery folder), categories,
-- the group of each category (0 bitmaps, 1 buttons) and the category of each bitmap. The editor
-- allocates every id itself (highest id + 1).
-- Plain SQL that SQLite, PostgreSQL and MariaDB all accept: CREATE TABLE and INSERT only.

CREATE TABLE BITMAPS (
  BMP_ID INTEGER NOT NULL PRIMARY KEY,
  BMP_FILENAME VARCHAR(255) NOT NULL
);
CREATE TABLE CATEGORIES (
  CAT_ID INTEGER NOT NULL PRIMARY KEY,
  CAT_NAME VARCHAR(255) NOT NULL
);
CREATE TABLE GRP_CAT (
  GC_ID INTEGER NOT NULL PRIMARY KEY,
  GC_GRP_ID INTEGER NOT NULL,
  GC_CAT_ID INTEGER NOT NULL
);
CREATE TABLE CAT_BMP (
  CBM_ID INTEGER NOT NULL PRIMARY KEY,
  CBM_CAT_ID INTEGER NOT NULL,
  CBM_BMP_ID INTEGER NOT NULL
);
