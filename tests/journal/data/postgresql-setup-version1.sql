-- The administrator's setup file as journal version 1 shipped it, kept for the test of the upgrade.
-- The results journal of testmark on a school's PostgreSQL server. Run once, as a superuser, in the
-- journal's database:
--   createdb testmark
--   psql -d testmark -f postgresql-setup.sql
-- Running it again changes nothing.
--
-- Two roles:
--   testmark_pc       the class PCs: may only add attempts and answers (no reading, changing or
--                     deleting), so a student at a PC can neither read nor alter anyone's results;
--   testmark_teacher  the teachers: may read the journal, nothing else.
-- Both are created without a password and cannot log in until the administrator gives them one:
--   psql -d testmark -c '\password testmark_pc'     (and the same for testmark_teacher)

\set ON_ERROR_STOP on

BEGIN;

DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'testmark_pc') THEN
        CREATE ROLE testmark_pc LOGIN;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'testmark_teacher') THEN
        CREATE ROLE testmark_teacher LOGIN;
    END IF;
END
$$;

-- The same tables the program creates in its own files.
CREATE TABLE IF NOT EXISTS journal_meta (schema_version integer NOT NULL);
CREATE TABLE IF NOT EXISTS attempts (
    id text PRIMARY KEY,
    started_at text NOT NULL,
    finished_at text NOT NULL,
    student text NOT NULL,
    "class" text NOT NULL,
    question_count integer NOT NULL,
    correct_count integer NOT NULL,
    percent integer,
    mark integer,
    finished integer NOT NULL CHECK (finished IN (0, 1)),
    test_sha256 text NOT NULL,
    host text NOT NULL,
    os_user text NOT NULL,
    program_version text NOT NULL
);
CREATE TABLE IF NOT EXISTS answers (
    attempt_id text NOT NULL REFERENCES attempts (id) ON DELETE CASCADE,
    number integer NOT NULL,
    chosen integer NOT NULL,
    correct integer NOT NULL,
    "right" integer NOT NULL CHECK ("right" IN (0, 1)),
    PRIMARY KEY (attempt_id, number)
);
INSERT INTO journal_meta (schema_version) SELECT 1 WHERE NOT EXISTS (SELECT FROM journal_meta);

-- Nothing for anyone but what is granted here.
REVOKE ALL ON journal_meta, attempts, answers FROM PUBLIC;
REVOKE CREATE ON SCHEMA public FROM PUBLIC;
GRANT USAGE ON SCHEMA public TO testmark_pc, testmark_teacher;

-- The PCs check the version and add rows. Their INSERT ... ON CONFLICT DO NOTHING, which makes a
-- repeated delivery harmless, names no conflict column and so needs no right beyond INSERT.
GRANT SELECT ON journal_meta TO testmark_pc;
GRANT INSERT ON attempts, answers TO testmark_pc;

GRANT SELECT ON journal_meta, attempts, answers TO testmark_teacher;

COMMIT;
