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
--                     In a served lesson it fetches the lesson open for its own address, without the
--                     key, and hands over the answers of the attempt the server issued to it then
--                     (served_fetch, served_answer, served_finish); the server itself records that
--                     attempt in the journal, as it judged it.
--   testmark_teacher  the teachers: reads the journal, adds tests' keys (tests: storing one judges that
--                     test's earlier attempts again, verdicts), marks attempts void or
--                     valid again (voids), adds classes' lists (rosters) and matches typed names to them
--                     by hand (roster_matches), joins test files as versions of one test (test_joins);
--                     publishes tests and opens and closes lessons (publish_test,
--                     open_lesson, close_lesson); changes or deletes nothing.
-- Both are created without a password and cannot log in until the administrator gives them one:
--   sudo -u postgres psql -d testmark -c '\password testmark_pc' -c '\password testmark_teacher'
-- The rooms of served lessons are the owner's: a superuser (or a member of testmark_owner) keeps them:
--   sudo -u postgres psql -d testmark -c "SELECT set_room('Кабинет 12', '{192.168.1.0/24}')"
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
-- A teacher's word that two test files (by their hashes, sha_a the smaller) are versions of one test
-- (joined = 1), or are not after all (0). The newest row of a pair counts; rows are only ever added.
CREATE TABLE IF NOT EXISTS test_joins (
    id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    sha_a text NOT NULL CHECK (length(sha_a) BETWEEN 1 AND 64),
    sha_b text NOT NULL CHECK (length(sha_b) BETWEEN 1 AND 64),
    joined integer NOT NULL CHECK (joined IN (0, 1)),
    made_at text NOT NULL DEFAULT to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"'),
    teacher text NOT NULL CHECK (length(teacher) <= 255)
);

-- What the teachers' viewer reads through: the list newest first, and the attempts of a student at a test
-- (the places of retakes). The texts are cut as the viewer cuts them when it reads them, so that a row any
-- PC could once write still fits an index entry; the times that are no time have an index of their own, so
-- that they can follow the others without a pass over the table.
CREATE INDEX IF NOT EXISTS attempts_started ON attempts (substr(started_at, 1, 65), substr(id, 1, 65));
CREATE INDEX IF NOT EXISTS attempts_no_time ON attempts (substr(started_at, 1, 65), substr(id, 1, 65))
    WHERE started_at !~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}';
CREATE INDEX IF NOT EXISTS attempts_student
    ON attempts (substr(student, 1, 201), substr("class", 1, 201), substr(test_sha256, 1, 65));
-- A list's page places its rows by the attempts after each one in the order of the viewer's own (the
-- server's time where there is one, the texts compared as they are), and by the broken-off ones.
CREATE INDEX IF NOT EXISTS attempts_group_time ON attempts (substr(student, 1, 201), substr("class", 1, 201),
    substr(test_sha256, 1, 65), substr(COALESCE(received_at, started_at), 1, 65) COLLATE "C");
CREATE INDEX IF NOT EXISTS attempts_group_stopped
    ON attempts (substr(student, 1, 201), substr("class", 1, 201), substr(test_sha256, 1, 65)) WHERE finished = 0;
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

-- The mark of a per cent, by the program's rule: 2 up to 51, 3 up to 74, 4 up to 91, 5 from 92 (also above
-- 100); none without a per cent. Every verdict the server works out takes it from here.
CREATE OR REPLACE FUNCTION mark_of_percent(p_percent integer) RETURNS integer
    LANGUAGE sql IMMUTABLE
    SET search_path = pg_catalog, public, pg_temp
    AS $$ SELECT CASE WHEN p_percent >= 92 THEN 5 WHEN p_percent >= 75 THEN 4 WHEN p_percent >= 52 THEN 3
                      WHEN p_percent IS NOT NULL THEN 2 END $$;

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
        new_mark := mark_of_percent(new_percent);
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
REVOKE ALL ON FUNCTION mark_of_percent(integer) FROM PUBLIC;
REVOKE ALL ON FUNCTION submit_attempt(text, text, text, text, text, integer, integer, integer, integer,
    integer, text, text, text, text, integer, integer[]) FROM PUBLIC;

-- Later verdicts. An attempt that came before the server had its test's key was judged by the PC's own
-- correct options. When the key is stored, every such attempt of the test is judged again by it, and the
-- verdict is recorded here, once per attempt, beside the attempt's row, which nobody changes: the question
-- lines, right answers, per cent and mark by the key (as submit_attempt works them out), and whether they
-- differ from the row's (differs = 1). The teachers' viewer shows this verdict in place of the row's.
CREATE TABLE IF NOT EXISTS verdicts (
    attempt_id text PRIMARY KEY REFERENCES attempts (id),
    judged_at text NOT NULL DEFAULT to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"'),
    question_count integer NOT NULL,
    correct_count integer NOT NULL,
    percent integer,
    mark integer,
    differs integer NOT NULL CHECK (differs IN (0, 1))
);

-- Judges the test's attempts not judged by its key yet, for the trigger below and for keys stored before
-- this file made the table.
CREATE OR REPLACE FUNCTION judge_by_key(p_sha256 text) RETURNS void
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, public, pg_temp
    AS $$
DECLARE
    key_questions integer;
    key_options integer[];
    a record;
    questions integer;
    right_count integer;
    new_percent integer;
    new_mark integer;
BEGIN
    SELECT t.question_count, string_to_array(t.correct_options, ',')::integer[]
        INTO key_questions, key_options FROM tests t WHERE t.sha256 = p_sha256;
    IF key_questions IS NULL THEN
        RETURN;
    END IF;
    FOR a IN SELECT x.id, x.finished, x.question_count, x.correct_count, x.percent, x.mark FROM attempts x
             WHERE x.test_sha256 = p_sha256 AND coalesce(x.judged_by, '') NOT IN ('key', 'server')
               AND NOT EXISTS (SELECT FROM verdicts v WHERE v.attempt_id = x.id) LOOP
        questions := CASE WHEN a.finished = 1 THEN key_questions ELSE least(a.question_count, key_questions) END;
        SELECT count(*) INTO right_count FROM answers w
            WHERE w.attempt_id = a.id AND w.chosen = key_options[w.number];
        new_percent := NULL;
        new_mark := NULL;
        IF questions > 0 THEN
            new_percent := (right_count::bigint * 100 / questions)::integer;
            new_mark := mark_of_percent(new_percent);
        END IF;
        INSERT INTO verdicts (attempt_id, question_count, correct_count, percent, mark, differs)
        VALUES (a.id, questions, right_count, new_percent, new_mark,
            (questions <> a.question_count OR right_count <> a.correct_count
             OR new_percent IS DISTINCT FROM a.percent OR new_mark IS DISTINCT FROM a.mark)::integer)
        ON CONFLICT (attempt_id) DO NOTHING;
    END LOOP;
END
$$;

CREATE OR REPLACE FUNCTION judge_by_stored_key() RETURNS trigger
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, public, pg_temp
    AS $$
BEGIN
    PERFORM judge_by_key(NEW.sha256);
    RETURN NULL;
END
$$;

-- Made once (a server before version 14 knows no CREATE OR REPLACE TRIGGER).
DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_trigger WHERE tgname = 'tests_judge' AND tgrelid = 'tests'::regclass) THEN
        CREATE TRIGGER tests_judge AFTER INSERT ON tests FOR EACH ROW EXECUTE FUNCTION judge_by_stored_key();
    END IF;
END
$$;
SELECT judge_by_key(t.sha256) FROM tests t;
REVOKE ALL ON FUNCTION judge_by_key(text) FROM PUBLIC;
REVOKE ALL ON FUNCTION judge_by_stored_key() FROM PUBLIC;

-- Version 1 let the class PCs write the tables directly; from version 2 only the function writes them.
DO $$
BEGIN
    IF EXISTS (SELECT FROM pg_roles WHERE rolname = 'testmark_pc') THEN
        REVOKE ALL ON journal_meta, attempts, answers FROM testmark_pc;
    END IF;
END
$$;

-- Served tests. The school's server keeps a published test and its key, and the class PCs get its
-- questions without the key and hand their answers over one by one; the server judges them and gives the
-- verdict. Nothing here changes what an attempt from a PC's own test file does.
--
-- A published test: the file's bytes and SHA-256 (the same bytes published again are the same test), a
-- title, and the replay the teacher's viewer read with the program's reader: every block the program asks,
-- in order (kind 'asked', numbered 1, 2, 3...), the block the file's end cut off (kind 'cut_off', shown with
-- the results, never asked) and what the display shows at every press of ">>>" after the end (kind
-- 'after_end', where no answer counts). A block's caption is the question line it then shows, NULL before
-- the file's first question line (the display keeps what it showed); its options are the file's bytes after
-- the reader's cuts; correct is the option whose index the program compares the chosen one with (-1: none).
-- question_lines is the whole file's count, the cut-off block's included, that the per cent divides by.
CREATE TABLE IF NOT EXISTS published_tests (
    id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    sha256 text NOT NULL UNIQUE CHECK (sha256 ~ '^[0-9a-f]{64}$'),
    title text NOT NULL CHECK (length(title) BETWEEN 1 AND 1000),
    file_bytes bytea NOT NULL,
    question_lines integer NOT NULL CHECK (question_lines >= 0),
    published_at text NOT NULL DEFAULT to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"')
);
CREATE TABLE IF NOT EXISTS published_blocks (
    test_id bigint NOT NULL REFERENCES published_tests (id),
    number integer NOT NULL CHECK (number >= 1),
    kind text NOT NULL CHECK (kind IN ('asked', 'cut_off', 'after_end')),
    caption bytea,
    options bytea[] NOT NULL,
    question_lines integer NOT NULL CHECK (question_lines >= 0),
    correct integer NOT NULL CHECK (correct >= -1),
    PRIMARY KEY (test_id, number)
);

-- A room: the PCs whose addresses lie in its ranges, kept by the journal's owner. A PC in the ranges of
-- several rooms belongs to the one with the narrowest range.
CREATE TABLE IF NOT EXISTS rooms (
    id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    name text NOT NULL UNIQUE CHECK (length(name) BETWEEN 1 AND 255),
    addresses cidr[] NOT NULL CHECK (cardinality(addresses) > 0)
);

-- A lesson: a published test open for the PCs of a room, or for the whole school when room_id is NULL (for
-- every PC whose room has no open lesson of its own), until a teacher closes it or ends_at passes. At most
-- one open per room, and one for the whole school.
CREATE TABLE IF NOT EXISTS lessons (
    id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    test_id bigint NOT NULL REFERENCES published_tests (id),
    room_id bigint REFERENCES rooms (id),
    "class" text CHECK (length("class") <= 255),
    opened_at timestamptz NOT NULL DEFAULT now(),
    ends_at timestamptz,
    closed_at timestamptz
);
CREATE UNIQUE INDEX IF NOT EXISTS lessons_one_open ON lessons (coalesce(room_id, 0)) WHERE closed_at IS NULL;

-- A served attempt, issued to the PC at the address that fetched the lesson's test, with the answers as the
-- PC handed them over and the server's verdict once it finished.
CREATE TABLE IF NOT EXISTS served_attempts (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    lesson_id bigint NOT NULL REFERENCES lessons (id),
    client_addr inet,
    student text NOT NULL CHECK (length(student) <= 32767),
    "class" text NOT NULL CHECK (length("class") <= 32767),
    started_at timestamptz NOT NULL DEFAULT now(),
    finished_at timestamptz,
    correct_count integer,
    percent integer,
    mark integer,
    pie_end_angle integer
);
CREATE INDEX IF NOT EXISTS served_attempts_lesson ON served_attempts (lesson_id);
-- The attempt's row in the journal (attempts.id) once it is recorded there: a number of its own, which the
-- PC never learns, so that no attempt the PC submits itself can take its place.
ALTER TABLE served_attempts ADD COLUMN IF NOT EXISTS journal_id text UNIQUE;
-- An attempt recorded from a served lesson is judged by the server itself: judged_by 'server'.
DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_constraint c WHERE c.conrelid = 'attempts'::regclass
            AND c.conname = 'attempts_judged_by_check' AND pg_get_constraintdef(c.oid) LIKE '%server%') THEN
        ALTER TABLE attempts DROP CONSTRAINT IF EXISTS attempts_judged_by_check;
        ALTER TABLE attempts ADD CONSTRAINT attempts_judged_by_check
            CHECK (judged_by IN ('key', 'answers', 'server'));
    END IF;
END
$$;
CREATE TABLE IF NOT EXISTS served_answers (
    attempt_id uuid NOT NULL REFERENCES served_attempts (id),
    number integer NOT NULL CHECK (number >= 1),
    chosen integer NOT NULL CHECK (chosen >= -1),
    "right" integer NOT NULL CHECK ("right" IN (0, 1)),
    received_at timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (attempt_id, number)
);

-- The open lesson of the PC at an address: its room's, else the one for no room. NULL when none is open.
CREATE OR REPLACE FUNCTION served_lesson_for(p_addr inet) RETURNS bigint
    LANGUAGE sql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, public, pg_temp
    AS $$
    WITH room AS (
        SELECT r.id FROM rooms r, unnest(r.addresses) a
        WHERE p_addr IS NOT NULL AND p_addr <<= a
        ORDER BY masklen(a) DESC, r.name LIMIT 1)
    SELECT l.id FROM lessons l
    WHERE l.closed_at IS NULL AND (l.ends_at IS NULL OR l.ends_at > now())
      AND (l.room_id = (SELECT id FROM room) OR (l.room_id IS NULL AND NOT EXISTS (
          SELECT FROM lessons o WHERE o.room_id = (SELECT id FROM room) AND o.closed_at IS NULL
              AND (o.ends_at IS NULL OR o.ends_at > now()))))
    ORDER BY l.room_id IS NULL LIMIT 1
$$;

-- One block of the replay as a PC gets it: caption and options as hexadecimal bytes, no correct option.
CREATE OR REPLACE FUNCTION served_block_shown(b published_blocks) RETURNS jsonb
    LANGUAGE sql IMMUTABLE
    SET search_path = pg_catalog, public, pg_temp
    AS $$
    SELECT jsonb_build_object('caption', encode(b.caption, 'hex'),
        'options', coalesce((SELECT jsonb_agg(encode(o, 'hex') ORDER BY i)
                             FROM unnest(b.options) WITH ORDINALITY u(o, i)), '[]'::jsonb))
$$;

-- For the PC role: the test of the lesson open for the connection's address, without any correct option,
-- and a new attempt issued to that address for it. Refused (SQLSTATE P0002) when no lesson is open there.
-- Returns {"attempt", "blocks": [...], "cutOff": block or null, "afterEnd": block}.
CREATE OR REPLACE FUNCTION served_fetch(p_student text, p_class text) RETURNS text
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, public, pg_temp
    SET lock_timeout = '5s'
    AS $$
DECLARE
    max_name constant integer := 32767; -- what the program's edit boxes hold
    lesson bigint := served_lesson_for(inet_client_addr());
    test bigint;
    attempt uuid;
BEGIN
    IF p_student IS NULL OR length(p_student) > max_name OR p_class IS NULL OR length(p_class) > max_name THEN
        RAISE EXCEPTION USING ERRCODE = 'invalid_parameter_value',
            MESSAGE = 'попытка отклонена: текст отсутствует или слишком длинный';
    END IF;
    IF lesson IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = 'no_data_found', MESSAGE = 'для этого компьютера урок не открыт';
    END IF;
    SELECT l.test_id INTO test FROM lessons l WHERE l.id = lesson;
    INSERT INTO served_attempts (lesson_id, client_addr, student, "class")
        VALUES (lesson, inet_client_addr(), p_student, p_class) RETURNING id INTO attempt;
    RETURN jsonb_build_object('attempt', attempt,
        'blocks', coalesce((SELECT jsonb_agg(served_block_shown(b) ORDER BY b.number) FROM published_blocks b
                            WHERE b.test_id = test AND b.kind = 'asked'), '[]'::jsonb),
        'cutOff', (SELECT served_block_shown(b) FROM published_blocks b
                   WHERE b.test_id = test AND b.kind = 'cut_off'),
        'afterEnd', (SELECT served_block_shown(b) FROM published_blocks b
                     WHERE b.test_id = test AND b.kind = 'after_end'))::text;
END
$$;

-- An attempt that the calling PC may still hand answers over to, locked for the call: issued to the
-- connection's address, and begun at most 12 hours ago (an attempt begun while its lesson was open finishes
-- and arrives after the lesson's close, within that time). Refused with SQLSTATE 42501 otherwise.
CREATE OR REPLACE FUNCTION served_attempt_of_caller(p_attempt uuid) RETURNS served_attempts
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, public, pg_temp
    AS $$
DECLARE
    found served_attempts;
BEGIN
    SELECT a.* INTO found FROM served_attempts a WHERE a.id = p_attempt FOR UPDATE;
    IF found.id IS NULL OR found.client_addr IS DISTINCT FROM inet_client_addr() THEN
        RAISE EXCEPTION USING ERRCODE = 'insufficient_privilege',
            MESSAGE = 'попытка отклонена: сервер не выдавал её этому компьютеру';
    END IF;
    IF found.started_at < now() - interval '12 hours' THEN
        RAISE EXCEPTION USING ERRCODE = 'insufficient_privilege',
            MESSAGE = 'попытка отклонена: она начата больше 12 часов назад';
    END IF;
    RETURN found;
END
$$;

-- For the PC role: the option chosen at one asked block of its attempt (numbered 1, 2, 3... in the order
-- asked, -1 for none), judged as the program judges it: right when it is the block's correct option, and a
-- block without one counts when nothing is chosen. Returns 'inserted', 'already' (the same answer was there:
-- a repeated delivery) or 'conflict' (another answer is there; nothing changes). Refused with SQLSTATE 22023
-- out of order, past the asked blocks, after the finish or outside the block's options.
CREATE OR REPLACE FUNCTION served_answer(p_attempt uuid, p_number integer, p_chosen integer) RETURNS text
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, public, pg_temp
    SET lock_timeout = '5s'
    AS $$
DECLARE
    attempt served_attempts := served_attempt_of_caller(p_attempt);
    earlier integer;
    answered integer;
    block published_blocks;
    option_number integer := p_chosen;
BEGIN
    SELECT b.* INTO block FROM lessons l JOIN published_blocks b ON b.test_id = l.test_id
        WHERE l.id = attempt.lesson_id AND b.kind = 'asked' AND b.number = p_number;
    -- Past the test window's 4096 options only the correct one is shown, in the place after them, and the PC
    -- gives that place: the option's own number is the correct one's, as the program counts it.
    IF p_chosen = 4096 AND block.correct >= 4096 THEN
        option_number := block.correct;
    END IF;
    SELECT w.chosen INTO earlier FROM served_answers w WHERE w.attempt_id = p_attempt AND w.number = p_number;
    IF FOUND THEN
        RETURN CASE WHEN earlier IS NOT DISTINCT FROM option_number THEN 'already' ELSE 'conflict' END;
    END IF;
    IF attempt.finished_at IS NOT NULL THEN
        RAISE EXCEPTION USING ERRCODE = 'invalid_parameter_value',
            MESSAGE = 'ответ отклонён: попытка уже завершена';
    END IF;
    SELECT count(*) INTO answered FROM served_answers w WHERE w.attempt_id = p_attempt;
    IF p_number IS DISTINCT FROM answered + 1 OR block.number IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = 'invalid_parameter_value',
            MESSAGE = 'ответ отклонён: не на следующий вопрос теста';
    END IF;
    IF p_chosen IS NULL OR p_chosen < -1 OR p_chosen >= cardinality(block.options) THEN
        RAISE EXCEPTION USING ERRCODE = 'invalid_parameter_value',
            MESSAGE = 'ответ отклонён: такого варианта ответа нет';
    END IF;
    INSERT INTO served_answers (attempt_id, number, chosen, "right")
        VALUES (p_attempt, p_number, option_number, (option_number = block.correct)::integer);
    RETURN 'inserted';
END
$$;

-- A served attempt made an attempt of the journal, once, as the server judged it: a finished one with its
-- verdict, one broken off with the question lines it read (those of the blocks up to the one it stopped at,
-- which was read, not answered) and the per cent and mark of its right answers over them, as submit_attempt
-- judges a broken-off attempt. Received at the server's time from the PC's address; no claim of the PC's,
-- so none differs. The caller holds the served attempt's row locked.
CREATE OR REPLACE FUNCTION served_record(p_attempt uuid) RETURNS void
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, public, pg_temp
    AS $$
DECLARE
    utc constant text := 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"';
    a served_attempts;
    test published_tests;
    done boolean;
    answered integer;
    right_count integer;
    questions integer;
    new_percent integer;
    last_answer timestamptz;
    row_id text := gen_random_uuid()::text;
BEGIN
    SELECT s.* INTO a FROM served_attempts s WHERE s.id = p_attempt;
    IF a.id IS NULL OR a.journal_id IS NOT NULL THEN
        RETURN;
    END IF;
    SELECT t.* INTO test FROM lessons l JOIN published_tests t ON t.id = l.test_id WHERE l.id = a.lesson_id;
    done := a.finished_at IS NOT NULL;
    SELECT count(*), coalesce(sum(w."right"), 0), max(w.received_at) INTO answered, right_count, last_answer
        FROM served_answers w WHERE w.attempt_id = a.id;
    IF done THEN
        questions := test.question_lines;
        new_percent := a.percent;
    ELSE
        SELECT coalesce(sum(b.question_lines), 0) INTO questions FROM published_blocks b
            WHERE b.test_id = test.id AND b.kind = 'asked' AND b.number <= answered + 1;
        IF questions > 0 THEN
            new_percent := least(right_count::bigint * 100 / questions, 2147483647)::integer;
        END IF;
    END IF;
    INSERT INTO attempts (id, started_at, finished_at, student, "class", question_count, correct_count,
        percent, mark, finished, test_sha256, host, os_user, program_version, test_questions, received_at,
        client_addr, judged_by, claims_differ)
    VALUES (row_id, to_char(a.started_at AT TIME ZONE 'UTC', utc),
        to_char(coalesce(a.finished_at, last_answer, a.started_at) AT TIME ZONE 'UTC', utc), a.student,
        a."class", questions, right_count, new_percent,
        mark_of_percent(new_percent),
        done::integer, test.sha256, coalesce(host(a.client_addr), ''), '', '', test.question_lines,
        to_char(clock_timestamp() AT TIME ZONE 'UTC', utc), host(a.client_addr), 'server', 0);
    INSERT INTO answers (attempt_id, number, chosen, correct, "right")
        SELECT row_id, w.number, w.chosen, b.correct, w."right" FROM served_answers w
        JOIN published_blocks b ON b.test_id = test.id AND b.kind = 'asked' AND b.number = w.number
        WHERE w.attempt_id = a.id;
    UPDATE served_attempts s SET journal_id = row_id WHERE s.id = a.id;
END
$$;

-- The served attempts that can no longer finish (begun more than 12 hours ago, see served_attempt_of_caller)
-- recorded in the journal as broken off. Run whenever a teacher opens or closes a lesson. How many.
CREATE OR REPLACE FUNCTION served_record_broken_off() RETURNS integer
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, public, pg_temp
    AS $$
DECLARE
    a uuid;
    n integer := 0;
BEGIN
    FOR a IN SELECT s.id FROM served_attempts s
             WHERE s.journal_id IS NULL AND s.finished_at IS NULL AND s.started_at < now() - interval '12 hours'
             ORDER BY s.started_at FOR UPDATE SKIP LOCKED LOOP
        PERFORM served_record(a);
        n := n + 1;
    END LOOP;
    RETURN n;
END
$$;
-- Attempts finished before the server recorded them at their finish.
SELECT served_record(s.id) FROM served_attempts s WHERE s.finished_at IS NOT NULL AND s.journal_id IS NULL;

-- For the PC role: the verdict of its attempt once every asked block has its answer, worked out by the
-- program's rules and kept: the per cent of right answers over the file's question lines, truncated; the
-- mark (2 up to 51, 3 up to 74, 4 up to 91, 5 from 92, also above 100); the pie's end angle (per cent * 360
-- / 100, truncated, 1 for 0 per cent). No per cent, mark or angle for a test without a question line, whose
-- program shows its error instead. Asked again it gives the same verdict. The attempt goes into the journal
-- at its finish (served_record).
CREATE OR REPLACE FUNCTION served_finish(p_attempt uuid)
    RETURNS TABLE (correct_count integer, question_lines integer, percent integer, mark integer,
                   pie_end_angle integer)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, public, pg_temp
    SET lock_timeout = '5s'
    AS $$
DECLARE
    attempt served_attempts := served_attempt_of_caller(p_attempt);
    lines integer;
    asked integer;
    answered integer;
    right_count integer;
    new_percent integer;
BEGIN
    SELECT t.question_lines, (SELECT count(*) FROM published_blocks b WHERE b.test_id = t.id AND b.kind = 'asked')
        INTO lines, asked FROM lessons l JOIN published_tests t ON t.id = l.test_id WHERE l.id = attempt.lesson_id;
    IF attempt.finished_at IS NULL THEN
        SELECT count(*), coalesce(sum(w."right"), 0) INTO answered, right_count
            FROM served_answers w WHERE w.attempt_id = p_attempt;
        IF answered <> asked THEN
            RAISE EXCEPTION USING ERRCODE = 'invalid_parameter_value',
                MESSAGE = format('попытка не завершена: ответов %s из %s', answered, asked);
        END IF;
        IF lines > 0 THEN
            new_percent := least(right_count::bigint * 100 / lines, 2147483647)::integer;
        END IF;
        UPDATE served_attempts a SET finished_at = now(), correct_count = right_count, percent = new_percent,
            mark = mark_of_percent(new_percent),
            pie_end_angle = CASE WHEN new_percent = 0 THEN 1
                                 WHEN new_percent IS NOT NULL
                                     THEN least(new_percent::bigint * 360 / 100, 2147483647)::integer END
            WHERE a.id = p_attempt RETURNING a.* INTO attempt;
        PERFORM served_record(p_attempt);
    END IF;
    RETURN QUERY SELECT attempt.correct_count, lines, attempt.percent, attempt.mark, attempt.pie_end_angle;
END
$$;

-- One block of a test being published, as publish_test takes it.
CREATE OR REPLACE FUNCTION served_keep_block(p_test bigint, p_number integer, p_kind text, p_block jsonb)
    RETURNS void
    LANGUAGE plpgsql VOLATILE
    SET search_path = pg_catalog, public, pg_temp
    AS $$
BEGIN
    IF jsonb_typeof(p_block) IS DISTINCT FROM 'object' OR jsonb_typeof(p_block->'options') IS DISTINCT FROM 'array'
            OR jsonb_typeof(p_block->'questionLines') IS DISTINCT FROM 'number'
            OR jsonb_typeof(p_block->'correct') IS DISTINCT FROM 'number' THEN
        RAISE EXCEPTION USING ERRCODE = 'invalid_parameter_value',
            MESSAGE = format('тест не опубликован: блок %s описан не полностью', p_number);
    END IF;
    INSERT INTO published_blocks (test_id, number, kind, caption, options, question_lines, correct)
        VALUES (p_test, p_number, p_kind, decode(p_block->>'caption', 'hex'),
            ARRAY(SELECT decode(o, 'hex') FROM jsonb_array_elements_text(p_block->'options') WITH ORDINALITY y(o, j)
                  ORDER BY j), (p_block->>'questionLines')::integer, (p_block->>'correct')::integer);
END
$$;

-- For the teachers: publishes a test read by the viewer. The blocks are JSON objects {"caption": hex or
-- null, "options": [hex, ...], "questionLines": n, "correct": n}, the asked ones in order. Publishing the
-- same bytes again changes nothing and gives the same test. Its key goes into tests too, so that an attempt
-- at the same file taken from a PC's folder is judged by it. Returns the test's number, its title and
-- whether it was published before.
CREATE OR REPLACE FUNCTION publish_test(p_bytes bytea, p_title text, p_question_lines integer,
    p_blocks jsonb, p_cut_off jsonb, p_after_end jsonb)
    RETURNS TABLE (test_id bigint, test_title text, published_before boolean)
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, public, pg_temp
    AS $$
DECLARE
    digest text := encode(sha256(p_bytes), 'hex');
    test bigint;
    n integer := 0;
    block jsonb;
BEGIN
    SELECT t.id, t.title INTO test_id, test_title FROM published_tests t WHERE t.sha256 = digest;
    IF FOUND THEN
        published_before := true;
        RETURN NEXT;
        RETURN;
    END IF;
    IF p_bytes IS NULL OR p_title IS NULL OR length(p_title) NOT BETWEEN 1 AND 1000 OR p_question_lines IS NULL
            OR p_question_lines < 0 OR jsonb_typeof(p_blocks) IS DISTINCT FROM 'array'
            OR jsonb_typeof(p_after_end) IS DISTINCT FROM 'object'
            OR (p_cut_off IS NOT NULL AND jsonb_typeof(p_cut_off) <> 'object') THEN
        RAISE EXCEPTION USING ERRCODE = 'invalid_parameter_value',
            MESSAGE = 'тест не опубликован: его описание неполно';
    END IF;
    INSERT INTO published_tests (sha256, title, file_bytes, question_lines)
        VALUES (digest, p_title, p_bytes, p_question_lines) RETURNING id INTO test;
    FOR block IN SELECT e FROM jsonb_array_elements(p_blocks) WITH ORDINALITY x(e, i) ORDER BY i LOOP
        n := n + 1;
        PERFORM served_keep_block(test, n, 'asked', block);
    END LOOP;
    IF p_cut_off IS NOT NULL THEN
        n := n + 1;
        PERFORM served_keep_block(test, n, 'cut_off', p_cut_off);
    END IF;
    PERFORM served_keep_block(test, n + 1, 'after_end', p_after_end);
    -- The tests' key holds option numbers of at most five digits.
    INSERT INTO tests (sha256, title, question_count, correct_options)
        SELECT digest, p_title, p_question_lines, coalesce(string_agg(b.correct::text, ',' ORDER BY b.number), '')
        FROM published_blocks b WHERE b.test_id = test AND b.kind = 'asked'
        HAVING coalesce(max(b.correct), -1) <= 99999
        ON CONFLICT (sha256) DO NOTHING;
    test_id := test;
    test_title := p_title;
    published_before := false;
    RETURN NEXT;
END
$$;

-- For the teachers: opens a published test (by its number or its title) for a room's PCs, or for the PCs of
-- no room when p_room is NULL, for p_minutes minutes or until closed when NULL. A lesson whose time ran
-- out is closed then. Refused (SQLSTATE 23505) while the room has an open lesson. Returns the lesson's
-- number.
CREATE OR REPLACE FUNCTION open_lesson(p_test text, p_class text, p_room text, p_minutes integer)
    RETURNS bigint
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, public, pg_temp
    AS $$
DECLARE
    test bigint;
    matches integer;
    room bigint;
    lesson bigint;
BEGIN
    SELECT min(t.id), count(*) INTO test, matches FROM published_tests t
        WHERE (p_test ~ '^[0-9]{1,18}$' AND t.id = p_test::bigint) OR t.title = p_test;
    IF matches = 0 THEN
        RAISE EXCEPTION USING ERRCODE = 'no_data_found', MESSAGE = format('тест «%s» не опубликован', p_test);
    END IF;
    IF matches > 1 THEN
        RAISE EXCEPTION USING ERRCODE = 'invalid_parameter_value',
            MESSAGE = format('«%s» называет несколько тестов: укажите номер', p_test);
    END IF;
    IF p_room IS NOT NULL THEN
        SELECT r.id INTO room FROM rooms r WHERE r.name = p_room;
        IF room IS NULL THEN
            RAISE EXCEPTION USING ERRCODE = 'no_data_found', MESSAGE = format('кабинета «%s» нет', p_room);
        END IF;
    END IF;
    IF p_minutes IS NOT NULL AND p_minutes NOT BETWEEN 1 AND 10080 THEN
        RAISE EXCEPTION USING ERRCODE = 'invalid_parameter_value',
            MESSAGE = 'время урока должно быть от 1 до 10080 минут';
    END IF;
    IF length(p_class) > 255 THEN
        RAISE EXCEPTION USING ERRCODE = 'invalid_parameter_value', MESSAGE = 'название класса слишком длинное';
    END IF;
    UPDATE lessons l SET closed_at = l.ends_at WHERE l.closed_at IS NULL AND l.ends_at <= now();
    PERFORM served_record_broken_off();
    IF EXISTS (SELECT FROM lessons l WHERE l.closed_at IS NULL AND l.room_id IS NOT DISTINCT FROM room) THEN
        RAISE EXCEPTION USING ERRCODE = 'unique_violation', MESSAGE = CASE WHEN room IS NULL
            THEN 'урок для всей школы уже открыт' ELSE format('в кабинете «%s» уже открыт урок', p_room) END;
    END IF;
    INSERT INTO lessons (test_id, room_id, "class", ends_at)
        VALUES (test, room, p_class, now() + make_interval(mins => p_minutes)) RETURNING id INTO lesson;
    RETURN lesson;
END
$$;

-- For the teachers: closes the open lesson of a room (of no room when p_room is NULL). Attempts begun in it
-- still finish (see served_attempt_of_caller). Returns how many lessons it closed: 0 or 1.
CREATE OR REPLACE FUNCTION close_lesson(p_room text) RETURNS integer
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, public, pg_temp
    AS $$
DECLARE
    closed integer;
BEGIN
    UPDATE lessons l SET closed_at = CASE WHEN l.ends_at <= now() THEN l.ends_at ELSE now() END
        WHERE l.closed_at IS NULL
          AND l.room_id IS NOT DISTINCT FROM (SELECT r.id FROM rooms r WHERE r.name = p_room)
          AND (p_room IS NULL OR l.room_id IS NOT NULL);
    GET DIAGNOSTICS closed = ROW_COUNT;
    PERFORM served_record_broken_off();
    RETURN closed;
END
$$;

-- For the journal's owner: a room and its PCs' address ranges, made or replaced.
CREATE OR REPLACE FUNCTION set_room(p_name text, p_addresses cidr[]) RETURNS bigint
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, public, pg_temp
    AS $$
DECLARE
    room bigint;
BEGIN
    IF p_name IS NULL OR length(p_name) NOT BETWEEN 1 AND 255 OR coalesce(cardinality(p_addresses), 0) = 0
            OR array_position(p_addresses, NULL) IS NOT NULL THEN
        RAISE EXCEPTION USING ERRCODE = 'invalid_parameter_value',
            MESSAGE = 'кабинету нужно название и хотя бы один диапазон адресов';
    END IF;
    INSERT INTO rooms (name, addresses) VALUES (p_name, p_addresses)
        ON CONFLICT (name) DO UPDATE SET addresses = excluded.addresses RETURNING id INTO room;
    RETURN room;
END
$$;

-- For the teachers: the served attempts as they go, which PC and student is at which question
-- (answered + 1 while not finished) and, once finished, the server's verdict.
CREATE OR REPLACE VIEW served_live AS
    SELECT l.id AS lesson, r.name AS room, t.title, l."class" AS lesson_class, host(a.client_addr) AS pc,
        a.student, a."class", a.started_at,
        (SELECT count(*) FROM served_answers w WHERE w.attempt_id = a.id) AS answered,
        (SELECT count(*) FROM published_blocks b WHERE b.test_id = t.id AND b.kind = 'asked') AS questions,
        a.finished_at IS NOT NULL AS finished, a.percent, a.mark,
        l.closed_at IS NULL AND (l.ends_at IS NULL OR l.ends_at > now()) AS lesson_open
    FROM served_attempts a
    JOIN lessons l ON l.id = a.lesson_id
    JOIN published_tests t ON t.id = l.test_id
    LEFT JOIN rooms r ON r.id = l.room_id;

REVOKE ALL ON FUNCTION served_lesson_for(inet), served_block_shown(published_blocks), served_fetch(text, text),
    served_attempt_of_caller(uuid), served_answer(uuid, integer, integer), served_finish(uuid),
    served_record(uuid), served_record_broken_off(), served_keep_block(bigint, integer, text, jsonb),
    publish_test(bytea, text, integer, jsonb, jsonb, jsonb),
    open_lesson(text, text, text, integer), close_lesson(text), set_room(text, cidr[]) FROM PUBLIC;

-- The attempts of each student, class and test, kept by the triggers below however attempts arrive, so
-- that the teachers' viewer opens, polls and fills its filter's choices without a pass over the journal.
-- Each text is as typed when it is at most 1000 characters long, else empty with its bit in "overlong"
-- (1 the student, 2 the class, 4 the test). last_started only orders the tests' list: it stays when an
-- attempt is removed. A journal gets its first count when the table is made, with the attempts locked
-- until the triggers are there.
CREATE OR REPLACE FUNCTION counted_text(value text) RETURNS text
    LANGUAGE sql IMMUTABLE
    AS $$ SELECT CASE WHEN length(value) <= 1000 THEN value ELSE '' END $$;
CREATE OR REPLACE FUNCTION counted_overlong(student text, "class" text, test_sha256 text) RETURNS integer
    LANGUAGE sql IMMUTABLE
    AS $$ SELECT (CASE WHEN length(student) > 1000 THEN 1 ELSE 0 END)
        + (CASE WHEN length("class") > 1000 THEN 2 ELSE 0 END)
        + (CASE WHEN length(test_sha256) > 1000 THEN 4 ELSE 0 END) $$;
DO $$
BEGIN
    IF to_regclass('attempt_counts') IS NULL THEN
        CREATE TABLE attempt_counts (
            student text NOT NULL,
            "class" text NOT NULL,
            test_sha256 text NOT NULL,
            overlong integer NOT NULL,
            attempts bigint NOT NULL,
            last_started text NOT NULL,
            PRIMARY KEY (student, "class", test_sha256, overlong)
        );
        LOCK TABLE attempts IN SHARE ROW EXCLUSIVE MODE;
        INSERT INTO attempt_counts
        SELECT counted_text(student), counted_text("class"), counted_text(test_sha256),
            counted_overlong(student, "class", test_sha256), count(*), max(substr(started_at, 1, 65))
        FROM attempts GROUP BY 1, 2, 3, 4;
    END IF;
END
$$;

-- One pass per statement over the rows it added, removed or changed (submit_attempt adds one at a time).
CREATE OR REPLACE FUNCTION count_attempts() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, public, pg_temp
    AS $$
BEGIN
    IF TG_OP IN ('DELETE', 'UPDATE') THEN
        WITH gone AS (
            SELECT counted_text(student) AS student, counted_text("class") AS "class",
                counted_text(test_sha256) AS test_sha256,
                counted_overlong(student, "class", test_sha256) AS overlong, count(*) AS attempts
            FROM old_rows GROUP BY 1, 2, 3, 4)
        UPDATE attempt_counts c SET attempts = c.attempts - g.attempts FROM gone g
        WHERE c.student = g.student AND c."class" = g."class" AND c.test_sha256 = g.test_sha256
            AND c.overlong = g.overlong;
        DELETE FROM attempt_counts WHERE attempts <= 0;
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        INSERT INTO attempt_counts AS c
        SELECT counted_text(student), counted_text("class"), counted_text(test_sha256),
            counted_overlong(student, "class", test_sha256), count(*), max(substr(started_at, 1, 65))
        FROM new_rows GROUP BY 1, 2, 3, 4
        ON CONFLICT (student, "class", test_sha256, overlong) DO UPDATE
            SET attempts = c.attempts + excluded.attempts,
                last_started = greatest(c.last_started, excluded.last_started);
    END IF;
    RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION count_attempts() FROM PUBLIC;
DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_trigger WHERE tgname = 'attempts_counted'
            AND tgrelid = 'attempts'::regclass) THEN
        CREATE TRIGGER attempts_counted AFTER INSERT ON attempts REFERENCING NEW TABLE AS new_rows
            FOR EACH STATEMENT EXECUTE FUNCTION count_attempts();
        CREATE TRIGGER attempts_uncounted AFTER DELETE ON attempts REFERENCING OLD TABLE AS old_rows
            FOR EACH STATEMENT EXECUTE FUNCTION count_attempts();
        CREATE TRIGGER attempts_recounted AFTER UPDATE ON attempts
            REFERENCING OLD TABLE AS old_rows NEW TABLE AS new_rows
            FOR EACH STATEMENT EXECUTE FUNCTION count_attempts();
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
ALTER TABLE test_joins OWNER TO testmark_owner;
ALTER TABLE verdicts OWNER TO testmark_owner;
ALTER FUNCTION judge_by_key(text) OWNER TO testmark_owner;
ALTER FUNCTION judge_by_stored_key() OWNER TO testmark_owner;
ALTER FUNCTION journal_schema_version() OWNER TO testmark_owner;
ALTER FUNCTION mark_of_percent(integer) OWNER TO testmark_owner;
ALTER FUNCTION submit_attempt(text, text, text, text, text, integer, integer, integer, integer, integer,
    text, text, text, text, integer, integer[]) OWNER TO testmark_owner;

-- The served tests' tables and functions, as the journal's.
ALTER TABLE published_tests OWNER TO testmark_owner;
ALTER TABLE published_blocks OWNER TO testmark_owner;
ALTER TABLE rooms OWNER TO testmark_owner;
ALTER TABLE lessons OWNER TO testmark_owner;
ALTER TABLE served_attempts OWNER TO testmark_owner;
ALTER TABLE served_answers OWNER TO testmark_owner;
ALTER VIEW served_live OWNER TO testmark_owner;
ALTER FUNCTION served_lesson_for(inet) OWNER TO testmark_owner;
ALTER FUNCTION served_block_shown(published_blocks) OWNER TO testmark_owner;
ALTER FUNCTION served_fetch(text, text) OWNER TO testmark_owner;
ALTER FUNCTION served_attempt_of_caller(uuid) OWNER TO testmark_owner;
ALTER FUNCTION served_answer(uuid, integer, integer) OWNER TO testmark_owner;
ALTER FUNCTION served_finish(uuid) OWNER TO testmark_owner;
ALTER FUNCTION served_record(uuid) OWNER TO testmark_owner;
ALTER FUNCTION served_record_broken_off() OWNER TO testmark_owner;
ALTER FUNCTION served_keep_block(bigint, integer, text, jsonb) OWNER TO testmark_owner;
ALTER FUNCTION publish_test(bytea, text, integer, jsonb, jsonb, jsonb) OWNER TO testmark_owner;
ALTER FUNCTION open_lesson(text, text, text, integer) OWNER TO testmark_owner;
ALTER FUNCTION close_lesson(text) OWNER TO testmark_owner;
ALTER FUNCTION set_room(text, cidr[]) OWNER TO testmark_owner;
REVOKE ALL ON published_tests, published_blocks, rooms, lessons, served_attempts, served_answers, served_live
    FROM PUBLIC;
-- The class PCs: a lesson's test without its key, their own attempt's answers and verdict.
GRANT EXECUTE ON FUNCTION served_fetch(text, text), served_answer(uuid, integer, integer), served_finish(uuid)
    TO testmark_pc;
-- The teachers: publishing, lessons, and reading all of it; the rooms are the owner's.
GRANT EXECUTE ON FUNCTION publish_test(bytea, text, integer, jsonb, jsonb, jsonb),
    open_lesson(text, text, text, integer), close_lesson(text) TO testmark_teacher;
GRANT SELECT ON published_tests, published_blocks, rooms, lessons, served_attempts, served_answers, served_live
    TO testmark_teacher;

-- Nothing for anyone but what is granted here.
REVOKE ALL ON journal_meta, attempts, answers, tests, voids, rosters, roster_matches, test_joins, verdicts
    FROM PUBLIC;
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

-- The teachers read everything and add keys, rulings, class lists, matches and joined versions; the server
-- sets the number and time of each.
GRANT SELECT ON journal_meta, attempts, answers, tests, voids, rosters, roster_matches, test_joins, verdicts
    TO testmark_teacher;
GRANT INSERT (sha256, title, question_count, correct_options) ON tests TO testmark_teacher;
GRANT INSERT (attempt_id, teacher, reason, void) ON voids TO testmark_teacher;
GRANT INSERT (class_key, "class", school_year, students, teacher) ON rosters TO testmark_teacher;
GRANT INSERT (class_key, school_year, typed_student, typed_class, listed, teacher) ON roster_matches
    TO testmark_teacher;
GRANT INSERT (sha_a, sha_b, joined, teacher) ON test_joins TO testmark_teacher;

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

-- The kept counts: the owner's, read by the teachers, nothing for the class PCs (their attempts are counted
-- by the owner's trigger function).
ALTER TABLE attempt_counts OWNER TO testmark_owner;
ALTER FUNCTION count_attempts() OWNER TO testmark_owner;
ALTER FUNCTION counted_text(text) OWNER TO testmark_owner;
ALTER FUNCTION counted_overlong(text, text, text) OWNER TO testmark_owner;
REVOKE ALL ON FUNCTION counted_text(text), counted_overlong(text, text, text) FROM PUBLIC;
REVOKE ALL ON attempt_counts FROM PUBLIC;
GRANT SELECT ON attempt_counts TO testmark_teacher;

COMMIT;
