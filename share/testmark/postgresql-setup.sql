-- The results journal of testmark on a school's PostgreSQL server (journal version 2). Run by the
-- administrator, as a superuser, in the journal's own database:
--   sudo -u postgres createdb testmark
--   sudo -u postgres psql -d testmark -f /usr/share/testmark/postgresql-setup.sql
-- Running it again changes nothing that is there; on a journal of version 1 it adds what version 2 needs
-- and takes the class PCs' old table rights away. Run it before the PCs get the new program.
--
-- Three roles:
--   testmark_owner    owns the tables and functions; it cannot log in;
--   testmark_pc       the class PCs. It has no right on any table: it hands an attempt to the function
--                     submit_attempt, which checks it, works out the counts, the per cent and the mark
--                     from the answers (against the test's key when the server has it) and records when
--                     and from which address it came. Every student can learn this role's password from
--                     a class PC, so nothing it can do reads, changes or removes a result.
--   testmark_teacher  the teachers: reads the journal, adds tests' keys (tests), marks attempts void or
--                     valid again (voids), adds classes' lists (rosters) and matches typed names to them
--                     by hand (roster_matches); changes or deletes nothing.
-- Both are created without a password and cannot log in until the administrator gives them one:
--   sudo -u postgres psql -d testmark -c '\password testmark_pc' -c '\password testmark_teacher'
--
-- What this does to the rest of the server: in this database only (the journal should have its own),
-- temporary tables, large objects, the statistics and activity views and cancelling or ending other
-- sessions are left to superusers; the role testmark_pc (in every database) does not report its statements
-- to pg_stat_activity, and has all the server's sessions but ten, which stay for the teachers.

\set ON_ERROR_STOP on
SET client_min_messages = warning;

BEGIN;

DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'testmark_pc') THEN
        CREATE ROLE testmark_pc LOGIN;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'testmark_teacher') THEN
        CREATE ROLE testmark_teacher LOGIN;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'testmark_owner') THEN
        CREATE ROLE testmark_owner NOLOGIN;
    END IF;
END
$$;

-- journal schema begin
-- The program runs the statements from here to "journal schema end" itself when it creates a journal in
-- a database of its own, one at a time: each ends with a ";" at the end of a line outside a $$ body.

-- A journal of a later version is left alone.
DO $$
DECLARE
    version integer;
BEGIN
    IF to_regclass('journal_meta') IS NOT NULL THEN
        SELECT max(schema_version) INTO version FROM journal_meta;
        IF version > 2 THEN
            RAISE EXCEPTION 'журнал в этой базе более новой версии (%), этот файл создаёт версию 2', version;
        END IF;
    END IF;
END
$$;

CREATE TABLE IF NOT EXISTS journal_meta (schema_version integer NOT NULL);

-- Version 1: one row per attempt as the PC tells it, one row per answer.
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

-- Version 2. What the server adds to an attempt, NULL in rows from before and in the PC's own files:
--   test_questions     question lines in the whole test file, as the PC counted them (or the key's);
--   received_at        when the server took it (UTC, like the PC's times), client_addr from where
--                      (NULL through the server's Unix socket): the PC cannot set either;
--   judged_by          'key' when the server held the test's key and judged the answers by it,
--                      'answers' when it had only the PC's own correct options;
--   claims_differ      1 when the counts, per cent, mark or answers the PC sent differ from what the
--                      server worked out (and stored instead), 0 when they agree;
--   submission_sha256  SHA-256 of what the PC sent, to tell a repeated delivery from another attempt
--                      under the same id.
ALTER TABLE attempts ADD COLUMN IF NOT EXISTS test_questions integer;
ALTER TABLE attempts ADD COLUMN IF NOT EXISTS received_at text;
ALTER TABLE attempts ADD COLUMN IF NOT EXISTS client_addr text;
ALTER TABLE attempts ADD COLUMN IF NOT EXISTS judged_by text CHECK (judged_by IN ('key', 'answers'));
ALTER TABLE attempts ADD COLUMN IF NOT EXISTS claims_differ integer CHECK (claims_differ IN (0, 1));
ALTER TABLE attempts ADD COLUMN IF NOT EXISTS submission_sha256 text;

-- A test's key, stored by the teacher's viewer when it reads the test file: the question lines of the
-- whole file and, for each question block the program asks (one closed by a "$" line), in file order, its
-- correct option (0-based; -1 for none), as "1,0,-1,2". Added once, never changed.
CREATE TABLE IF NOT EXISTS tests (
    sha256 text PRIMARY KEY CHECK (sha256 ~ '^[0-9a-f]{64}$'),
    title text NOT NULL CHECK (length(title) <= 1000),
    question_count integer NOT NULL CHECK (question_count >= 0),
    correct_options text NOT NULL
        CHECK (correct_options ~ '^((-1|[0-9]{1,5})(,(-1|[0-9]{1,5}))*)?$'),
    added_at text NOT NULL DEFAULT to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"')
);

-- A teacher's ruling on an attempt: void = 1 sets it aside, 0 makes it count again; the newest row (the
-- highest id) of an attempt counts. Rows are only ever added.
CREATE TABLE IF NOT EXISTS voids (
    id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    attempt_id text NOT NULL REFERENCES attempts (id),
    made_at text NOT NULL DEFAULT to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"'),
    teacher text NOT NULL CHECK (length(teacher) <= 255),
    reason text NOT NULL CHECK (length(reason) <= 1000),
    void integer NOT NULL CHECK (void IN (0, 1))
);
CREATE INDEX IF NOT EXISTS voids_attempt ON voids (attempt_id, id);

-- A class's list for a school year (named by the year it begins, on 1 September): the students' names one a
-- line, as the teacher pasted or imported them. class_key is the class as the viewer compares classes
-- ("7 А", "7а" and "7-А" are one); the newest row (the highest id) of a class and year counts. Rows are only
-- ever added: a changed list is a new row.
CREATE TABLE IF NOT EXISTS rosters (
    id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    class_key text NOT NULL CHECK (length(class_key) <= 255),
    "class" text NOT NULL CHECK (length("class") <= 255),
    school_year integer NOT NULL CHECK (school_year BETWEEN 1900 AND 9999),
    students text NOT NULL CHECK (length(students) <= 100000),
    made_at text NOT NULL DEFAULT to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"'),
    teacher text NOT NULL CHECK (length(teacher) <= 255)
);
CREATE INDEX IF NOT EXISTS rosters_class ON rosters (class_key, school_year, id);
-- A teacher's match by hand of a name as typed in attempts (with the class as typed) to a name of the
-- class's list of that year; an empty "listed" undoes it. The newest row of a typed name counts; rows are
-- only ever added.
CREATE TABLE IF NOT EXISTS roster_matches (
    id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    class_key text NOT NULL CHECK (length(class_key) <= 255),
    school_year integer NOT NULL CHECK (school_year BETWEEN 1900 AND 9999),
    typed_student text NOT NULL CHECK (length(typed_student) <= 1000),
    typed_class text NOT NULL CHECK (length(typed_class) <= 1000),
    listed text NOT NULL CHECK (length(listed) <= 1000),
    made_at text NOT NULL DEFAULT to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"'),
    teacher text NOT NULL CHECK (length(teacher) <= 255)
);
CREATE INDEX IF NOT EXISTS roster_matches_class ON roster_matches (class_key, school_year, id);

-- What the teachers' viewer reads through: the list newest first, and the attempts of a student at a test
-- (the places of retakes). The texts are cut as the viewer cuts them when it reads them, so that a row any
-- PC could once write still fits an index entry; the times that are no time have an index of their own, so
-- that they can follow the others without a pass over the table.
CREATE INDEX IF NOT EXISTS attempts_started ON attempts (substr(started_at, 1, 65), substr(id, 1, 65));
CREATE INDEX IF NOT EXISTS attempts_no_time ON attempts (substr(started_at, 1, 65), substr(id, 1, 65))
    WHERE started_at !~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}';
CREATE INDEX IF NOT EXISTS attempts_student
    ON attempts (substr(student, 1, 201), substr("class", 1, 201), substr(test_sha256, 1, 65));
-- The order in which the server stored the attempts, so that a viewer polling during a lesson reads the
-- names of the new ones only. Rows from before get numbers in the order they lie in.
ALTER TABLE attempts ADD COLUMN IF NOT EXISTS seq bigint GENERATED ALWAYS AS IDENTITY;
CREATE INDEX IF NOT EXISTS attempts_seq ON attempts (seq);
-- What came from one address in the last hour, for submit_attempt's budget per PC.
CREATE INDEX IF NOT EXISTS attempts_client ON attempts (client_addr, received_at) WHERE client_addr IS NOT NULL;

-- The journal's version, for roles that may not read journal_meta.
CREATE OR REPLACE FUNCTION journal_schema_version() RETURNS integer
    LANGUAGE sql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, public, pg_temp
    AS $$ SELECT max(schema_version) FROM journal_meta $$;

-- The one way an attempt gets in. Takes what the PC sends (the answers as rows of number, chosen,
-- correct, right), refuses values out of range with SQLSTATE 22023, and stores the counts, per cent,
-- mark and "right" it works out itself:
--   right      chosen = correct, with the key's correct option when the server has the test's key;
--   per cent   correct answers * 100 / question lines, truncated; none without a question line;
--   mark       2 up to 51, 3 up to 74, 4 up to 91, 5 from 92 (also above 100, which a test whose blocks
--              lack a question line gives); none without a question line.
-- The question lines read (question_count): with the key, a finished attempt read the whole file and gets
-- the key's count; a broken-off one keeps the PC's count, which must not exceed the key's. Without the key
-- the PC's count must not exceed the PC's count of the whole file and, when finished, equal it.
-- Returns 'inserted', 'already' (the same attempt was there: a repeated delivery), 'conflict' (another
-- attempt is there under this id; nothing changes) or 'later' (see below).
-- One address (a PC, or a student's own machine with the PC role's password) gets about 16 MB of stored
-- rows an hour, some thousand times what a class PC's attempts take: a new attempt that would go past it,
-- after others from there in the last hour, gets 'later' and nothing is written; the PC sends it again
-- later. A call told so is no error, so that a flood of them adds nothing to the server's log. One
-- attempt on its own always fits, however large, so no real attempt is refused by it. Nothing is written
-- before every check has passed.
CREATE OR REPLACE FUNCTION submit_attempt(
    p_id text, p_started_at text, p_finished_at text, p_student text, p_class text,
    p_question_count integer, p_correct_count integer, p_percent integer, p_mark integer,
    p_finished integer, p_test_sha256 text, p_host text, p_os_user text, p_program_version text,
    p_test_questions integer, p_answers integer[])
    RETURNS text
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, public, pg_temp
    -- A transaction that another session holds open around the same id (a student's, to stall a delivery)
    -- makes this call fail after a short wait, to be sent again, instead of waiting as long as it is held.
    SET lock_timeout = '5s'
    AS $$
DECLARE
    max_name constant integer := 32767; -- what the program's edit boxes hold
    max_label constant integer := 255;
    max_answers constant integer := 100000;
    max_option constant integer := 99999;
    time_shape constant text
        := '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}(\.[0-9]{1,3})?(Z|[+-][0-9]{2}:[0-9]{2})$';
    n integer;
    key_questions integer;
    key_options integer[];
    judged text;
    questions integer;
    test_lines integer;
    correct integer[] := '{}';
    chosen integer[] := '{}';
    right_flags integer[] := '{}';
    right_count integer := 0;
    new_percent integer;
    new_mark integer;
    differ boolean;
    digest text;
    earlier record;
    earlier_answers integer[];
    -- The rows an attempt stores, estimated as the server's disk takes them: the row with its texts, and
    -- each answer's row with its index entry.
    attempt_cost constant integer := 256;
    answer_cost constant integer := 128;
    max_cost_per_hour constant bigint := 16 * 1024 * 1024;
    since text;
    recent bigint;
BEGIN
    IF p_id IS NULL OR p_id !~ '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$' THEN
        RAISE EXCEPTION USING ERRCODE = 'invalid_parameter_value',
            MESSAGE = 'попытка отклонена: номер попытки не в виде UUID';
    END IF;
    IF p_started_at IS NULL OR p_started_at !~ time_shape
            OR p_finished_at IS NULL OR p_finished_at !~ time_shape THEN
        RAISE EXCEPTION USING ERRCODE = 'invalid_parameter_value',
            MESSAGE = 'попытка отклонена: время не в виде ISO 8601';
    END IF;
    -- A date that does not exist (30 February) fails here, with SQLSTATE 22008.
    PERFORM p_started_at::timestamptz, p_finished_at::timestamptz;
    IF p_student IS NULL OR length(p_student) > max_name OR p_class IS NULL OR length(p_class) > max_name
            OR p_host IS NULL OR length(p_host) > max_label OR p_os_user IS NULL
            OR length(p_os_user) > max_label OR p_program_version IS NULL
            OR length(p_program_version) > max_label THEN
        RAISE EXCEPTION USING ERRCODE = 'invalid_parameter_value',
            MESSAGE = 'попытка отклонена: текст отсутствует или слишком длинный';
    END IF;
    IF p_finished IS NULL OR p_finished NOT IN (0, 1) THEN
        RAISE EXCEPTION USING ERRCODE = 'invalid_parameter_value',
            MESSAGE = 'попытка отклонена: признак завершения не 0 и не 1';
    END IF;
    IF p_test_sha256 IS NULL OR p_test_sha256 !~ '^([0-9a-f]{64})?$' THEN
        RAISE EXCEPTION USING ERRCODE = 'invalid_parameter_value',
            MESSAGE = 'попытка отклонена: SHA-256 теста не из 64 шестнадцатеричных цифр';
    END IF;
    IF p_question_count IS NULL OR p_question_count < 0 OR p_test_questions < 0 THEN
        RAISE EXCEPTION USING ERRCODE = 'invalid_parameter_value',
            MESSAGE = 'попытка отклонена: отрицательное число вопросов';
    END IF;

    -- The answers: rows of four, numbered 1, 2, 3... in the order asked.
    n := coalesce(array_length(p_answers, 1), 0);
    IF p_answers IS NULL OR (n > 0 AND (array_ndims(p_answers) <> 2 OR array_lower(p_answers, 1) <> 1
            OR array_lower(p_answers, 2) <> 1 OR array_length(p_answers, 2) <> 4)) THEN
        RAISE EXCEPTION USING ERRCODE = 'invalid_parameter_value',
            MESSAGE = 'попытка отклонена: ответы не строками из четырёх чисел';
    END IF;
    IF n > max_answers THEN
        RAISE EXCEPTION USING ERRCODE = 'invalid_parameter_value',
            MESSAGE = 'попытка отклонена: слишком много ответов';
    END IF;
    -- The budget of the address it comes from, for an attempt that is not there yet, before the answers
    -- are gone through: a flood told to wait costs the server little. Sessions from one
    -- address take their turn here, so that many at once cannot each find the budget free.
    IF inet_client_addr() IS NOT NULL AND NOT EXISTS (SELECT FROM attempts a WHERE a.id = p_id) THEN
        PERFORM pg_advisory_xact_lock(hashtext('testmark submit ' || host(inet_client_addr())));
        since := to_char((clock_timestamp() - interval '1 hour') AT TIME ZONE 'UTC',
            'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"');
        SELECT coalesce(sum(attempt_cost + octet_length(a.student) + octet_length(a."class")
                   + octet_length(a.host) + octet_length(a.os_user) + octet_length(a.program_version)
                   + answer_cost * (SELECT count(*) FROM answers w WHERE w.attempt_id = a.id)), 0)
            INTO recent
            FROM attempts a
            WHERE a.client_addr = host(inet_client_addr()) AND a.received_at >= since;
        IF recent > 0 AND recent + attempt_cost + octet_length(p_student) + octet_length(p_class)
                + octet_length(p_host) + octet_length(p_os_user) + octet_length(p_program_version)
                + answer_cost::bigint * n > max_cost_per_hour THEN
            RETURN 'later';
        END IF;
    END IF;
    FOR i IN 1 .. n LOOP
        IF p_answers[i][1] IS DISTINCT FROM i THEN
            RAISE EXCEPTION USING ERRCODE = 'invalid_parameter_value',
                MESSAGE = 'попытка отклонена: ответы не пронумерованы 1, 2, 3… по порядку';
        END IF;
        IF p_answers[i][2] IS NULL OR p_answers[i][2] NOT BETWEEN -1 AND max_option
                OR p_answers[i][3] IS NULL OR p_answers[i][3] NOT BETWEEN -1 AND max_option
                OR p_answers[i][4] IS NULL OR p_answers[i][4] NOT IN (0, 1) THEN
            RAISE EXCEPTION USING ERRCODE = 'invalid_parameter_value',
                MESSAGE = format('попытка отклонена: ответ %s вне допустимых значений', i);
        END IF;
        chosen := chosen || p_answers[i][2];
    END LOOP;

    -- The test's key, when a teacher's viewer has stored it.
    IF p_test_sha256 <> '' THEN
        SELECT t.question_count, string_to_array(t.correct_options, ',')::integer[]
            INTO key_questions, key_options
            FROM tests t WHERE t.sha256 = p_test_sha256;
    END IF;
    IF key_questions IS NOT NULL THEN
        judged := 'key';
        IF n > coalesce(array_length(key_options, 1), 0) THEN
            RAISE EXCEPTION USING ERRCODE = 'invalid_parameter_value',
                MESSAGE = 'попытка отклонена: ответов больше, чем вопросов в тесте';
        END IF;
        IF p_finished = 1 AND n <> coalesce(array_length(key_options, 1), 0) THEN
            RAISE EXCEPTION USING ERRCODE = 'invalid_parameter_value',
                MESSAGE = 'попытка отклонена: завершённая попытка отвечает не на каждый вопрос теста';
        END IF;
        IF p_finished = 0 AND p_question_count > key_questions THEN
            RAISE EXCEPTION USING ERRCODE = 'invalid_parameter_value',
                MESSAGE = 'попытка отклонена: прочитано больше вопросов, чем их в тесте';
        END IF;
        test_lines := key_questions;
        questions := CASE WHEN p_finished = 1 THEN key_questions ELSE p_question_count END;
        correct := key_options[1:n];
    ELSE
        judged := 'answers';
        IF p_question_count > p_test_questions
                OR (p_finished = 1 AND p_question_count <> p_test_questions) THEN
            RAISE EXCEPTION USING ERRCODE = 'invalid_parameter_value',
                MESSAGE = 'попытка отклонена: число вопросов не сходится с числом вопросов в тесте';
        END IF;
        test_lines := p_test_questions;
        questions := p_question_count;
        FOR i IN 1 .. n LOOP
            correct := correct || p_answers[i][3];
        END LOOP;
    END IF;

    FOR i IN 1 .. n LOOP
        right_flags := right_flags || (chosen[i] = correct[i])::integer;
    END LOOP;
    right_count := coalesce((SELECT sum(r) FROM unnest(right_flags) r), 0);
    IF questions > 0 THEN
        new_percent := (right_count::bigint * 100 / questions)::integer;
        new_mark := CASE WHEN new_percent >= 92 THEN 5 WHEN new_percent >= 75 THEN 4
                         WHEN new_percent >= 52 THEN 3 ELSE 2 END;
    END IF;
    -- A claim left out (an attempt broken off before its program could score it) is no claim that differs.
    differ := (p_correct_count IS NOT NULL AND p_correct_count <> right_count)
        OR (p_percent IS NOT NULL AND p_percent IS DISTINCT FROM new_percent)
        OR (p_mark IS NOT NULL AND p_mark IS DISTINCT FROM new_mark) OR p_question_count <> questions
        OR (p_test_questions IS NOT NULL AND p_test_questions <> test_lines)
        OR EXISTS (SELECT FROM generate_series(1, n) i
                   WHERE p_answers[i][3] <> correct[i] OR p_answers[i][4] <> right_flags[i]);
    digest := encode(sha256(convert_to(jsonb_build_array(p_id, p_started_at, p_finished_at, p_student,
        p_class, p_question_count, p_correct_count, p_percent, p_mark, p_finished, p_test_sha256, p_host,
        p_os_user, p_program_version, p_test_questions, p_answers)::text, 'UTF8')), 'hex');

    INSERT INTO attempts (id, started_at, finished_at, student, "class", question_count, correct_count,
        percent, mark, finished, test_sha256, host, os_user, program_version, test_questions, received_at,
        client_addr, judged_by, claims_differ, submission_sha256)
    VALUES (p_id, p_started_at, p_finished_at, p_student, p_class, questions, right_count, new_percent,
        new_mark, p_finished, p_test_sha256, p_host, p_os_user, p_program_version, test_lines,
        to_char(clock_timestamp() AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"'),
        host(inet_client_addr()), judged, differ::integer, digest)
    ON CONFLICT (id) DO NOTHING;
    IF NOT FOUND THEN
        SELECT a.* INTO earlier FROM attempts a WHERE a.id = p_id;
        IF earlier.submission_sha256 IS NOT NULL THEN
            RETURN CASE WHEN earlier.submission_sha256 = digest THEN 'already' ELSE 'conflict' END;
        END IF;
        -- Delivered before version 2, as the PC sent it then.
        SELECT coalesce(array_agg(ARRAY[w.number, w.chosen, w.correct, w."right"] ORDER BY w.number), '{}')
            INTO earlier_answers FROM answers w WHERE w.attempt_id = p_id;
        IF (earlier.started_at, earlier.finished_at, earlier.student, earlier."class", earlier.question_count,
                earlier.correct_count, earlier.finished, earlier.test_sha256, earlier.host, earlier.os_user,
                earlier.program_version)
                = (p_started_at, p_finished_at, p_student, p_class, p_question_count, p_correct_count,
                   p_finished, p_test_sha256, p_host, p_os_user, p_program_version)
                AND earlier.percent IS NOT DISTINCT FROM p_percent AND earlier.mark IS NOT DISTINCT FROM p_mark
                AND earlier_answers = p_answers THEN
            RETURN 'already';
        END IF;
        RETURN 'conflict';
    END IF;
    INSERT INTO answers (attempt_id, number, chosen, correct, "right")
        SELECT p_id, i, chosen[i], correct[i], right_flags[i] FROM generate_series(1, n) i;
    RETURN 'inserted';
END
$$;

-- Nobody but the roles granted below may call them.
REVOKE ALL ON FUNCTION journal_schema_version() FROM PUBLIC;
REVOKE ALL ON FUNCTION submit_attempt(text, text, text, text, text, integer, integer, integer, integer,
    integer, text, text, text, text, integer, integer[]) FROM PUBLIC;

-- Version 1 let the class PCs write the tables directly; from version 2 only the function writes them.
DO $$
BEGIN
    IF EXISTS (SELECT FROM pg_roles WHERE rolname = 'testmark_pc') THEN
        REVOKE ALL ON journal_meta, attempts, answers FROM testmark_pc;
    END IF;
END
$$;

INSERT INTO journal_meta (schema_version) SELECT 2 WHERE NOT EXISTS (SELECT FROM journal_meta);
UPDATE journal_meta SET schema_version = 2 WHERE schema_version < 2;
-- journal schema end

-- The tables and functions belong to a role that cannot log in, so that submit_attempt runs with the
-- rights of the journal's owner rather than of a superuser.
ALTER TABLE journal_meta OWNER TO testmark_owner;
ALTER TABLE attempts OWNER TO testmark_owner;
ALTER TABLE answers OWNER TO testmark_owner;
ALTER TABLE tests OWNER TO testmark_owner;
ALTER TABLE voids OWNER TO testmark_owner;
ALTER TABLE rosters OWNER TO testmark_owner;
ALTER TABLE roster_matches OWNER TO testmark_owner;
ALTER FUNCTION journal_schema_version() OWNER TO testmark_owner;
ALTER FUNCTION submit_attempt(text, text, text, text, text, integer, integer, integer, integer, integer,
    text, text, text, text, integer, integer[]) OWNER TO testmark_owner;

-- Nothing for anyone but what is granted here.
REVOKE ALL ON journal_meta, attempts, answers, tests, voids, rosters, roster_matches FROM PUBLIC;
REVOKE CREATE ON SCHEMA public FROM PUBLIC;
GRANT USAGE ON SCHEMA public TO testmark_pc, testmark_teacher;

-- The class PCs: the function and the version, no table.
GRANT EXECUTE ON FUNCTION journal_schema_version() TO testmark_pc, testmark_teacher;
GRANT EXECUTE ON FUNCTION submit_attempt(text, text, text, text, text, integer, integer, integer, integer,
    integer, text, text, text, text, integer, integer[]) TO testmark_pc;

-- Qt's PostgreSQL driver sends a prepared statement's values in the text of its EXECUTE, which
-- pg_stat_activity shows to every session of the same role, so to every class PC. Sessions of the PC role
-- report no statement at all (only a superuser may turn that back on).
ALTER ROLE testmark_pc SET track_activities = off;

-- One student with the PC role's password must not hold the server for everyone. The PC role gets all the
-- server's sessions but ten, which stay for the teachers (and the administrator's own reserve stays as
-- the server keeps it); run this file again after changing max_connections. Each PC session ends a
-- statement after 15 s and a transaction left open after 30 s, and may not fill the disk with temporary
-- files. A session may change its own timeouts back (the program keeps them), so submit_attempt itself
-- waits at most 5 s for a lock.
DO $$
DECLARE
    sessions integer := current_setting('max_connections')::integer
                        - current_setting('superuser_reserved_connections')::integer;
BEGIN
    EXECUTE format('ALTER ROLE testmark_pc CONNECTION LIMIT %s', greatest(sessions - 10, 1));
END
$$;
ALTER ROLE testmark_pc SET statement_timeout = '15s';
ALTER ROLE testmark_pc SET idle_in_transaction_session_timeout = '30s';
ALTER ROLE testmark_pc SET temp_file_limit = '64MB';
-- A refused call is logged by its error alone: its statement holds the values sent, which a student can
-- make megabytes long call after call.
ALTER ROLE testmark_pc SET log_min_error_statement = 'panic';

-- The teachers read everything and add keys, rulings, class lists and matches; the server sets the number
-- and time of each.
GRANT SELECT ON journal_meta, attempts, answers, tests, voids, rosters, roster_matches TO testmark_teacher;
GRANT INSERT (sha256, title, question_count, correct_options) ON tests TO testmark_teacher;
GRANT INSERT (attempt_id, teacher, reason, void) ON voids TO testmark_teacher;
GRANT INSERT (class_key, "class", school_year, students, teacher) ON rosters TO testmark_teacher;
GRANT INSERT (class_key, school_year, typed_student, typed_class, listed, teacher) ON roster_matches
    TO testmark_teacher;

-- In this database only superusers make temporary tables or large objects, or cancel or end another
-- session (by default any role may end the other sessions of the same role: one PC another's delivery),
-- or read the server's statistics and activity (by default every session of the PC role sees the other
-- PCs' addresses there, and every role the journal's tables and their sizes).
DO $$
DECLARE
    f regprocedure;
    v regclass;
BEGIN
    EXECUTE format('REVOKE TEMPORARY ON DATABASE %I FROM PUBLIC', current_database());
    FOR f IN SELECT p.oid::regprocedure FROM pg_proc p
             WHERE p.pronamespace = 'pg_catalog'::regnamespace
               AND (p.proname LIKE 'lo\_%' OR p.proname LIKE 'pg\_stat\_get\_%'
                    OR p.proname IN ('loread', 'lowrite', 'pg_cancel_backend', 'pg_terminate_backend',
                                     'pg_lock_status', 'pg_blocking_pids')) LOOP
        EXECUTE format('REVOKE EXECUTE ON FUNCTION %s FROM PUBLIC', f);
    END LOOP;
    FOR v IN SELECT c.oid::regclass FROM pg_class c
             WHERE c.relnamespace = 'pg_catalog'::regnamespace AND c.relkind = 'v'
               AND (c.relname LIKE 'pg\_stat%' OR c.relname = 'pg_locks') LOOP
        EXECUTE format('REVOKE SELECT ON %s FROM PUBLIC', v);
    END LOOP;
END
$$;

COMMIT;
